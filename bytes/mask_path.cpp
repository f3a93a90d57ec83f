// Which mask paths the processor runs, and the fastest, asked once per process.
#include "mask_path.h"

#include <atomic>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// The fastest path; kUnknown until the processor has been asked. Threads
// that ask at once each work out the same path.
constexpr int kUnknown = -1;
std::atomic<int> fastest_path{kUnknown};

#if defined(__i386__) || defined(__x86_64__)
// The state components the operating system saves on a thread switch
// (XGETBV 0): bit 1 the SSE registers, bit 2 the upper halves of the YMM
// registers. Spelled as bytes, so the file needs no XSAVE target.
uint64_t SavedState() {
  uint32_t low, high;
  __asm__(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
  return static_cast<uint64_t>(high) << 32 | low;
}

// What CPUID says of SSE2 and SSSE3 (leaf 1), and of AVX2, BMI1, BMI2 and
// POPCNT (leaves 1 and 7) with the YMM state saved (OSXSAVE, then XGETBV).
// A processor too old for CPUID has none of them.
bool X86Runs(MaskPath path) {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || (d & bit_SSE2) == 0) return false;
  if (path == kSse2Path) return true;
  if ((c & bit_SSSE3) == 0) return false;
  if (path == kSsse3Path) return true;
  const bool avx = (c & bit_AVX) != 0 && (c & bit_OSXSAVE) != 0 &&
                   (c & bit_POPCNT) != 0 && (SavedState() & 6) == 6;
  unsigned b7 = 0;
  if (!avx || !__get_cpuid_count(7, 0, &a, &b7, &c, &d)) return false;
  return (b7 & bit_AVX2) != 0 && (b7 & bit_BMI) != 0 && (b7 & bit_BMI2) != 0;
}
#endif

// The fastest path this processor runs, asking it.
MaskPath AskedFastestPath() {
  for (int path = kMaskPathCount - 1; path > kWordPath; path--)
    if (MaskPathRuns(static_cast<MaskPath>(path)))
      return static_cast<MaskPath>(path);
  return kWordPath;
}

}  // namespace

bool MaskPathRuns(MaskPath path) {
  switch (path) {
    case kWordPath:
      return true;
#if defined(__i386__) || defined(__x86_64__)
    case kSse2Path:
    case kSsse3Path:
    case kAvx2Path:
      return X86Runs(path);
#elif defined(__aarch64__)
    case kNeonPath:
      return true;
#endif
    default:
      return false;
  }
}

MaskPath FastestMaskPath() {
  int path = fastest_path.load(std::memory_order_relaxed);
  if (path == kUnknown) {
    path = AskedFastestPath();
    fastest_path.store(path, std::memory_order_relaxed);
  }
  return static_cast<MaskPath>(path);
}
