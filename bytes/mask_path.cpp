// Picks the mask path once per process.
#include "mask_path.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// The path new cursors take; -1 until the processor has been asked.
int chosen_path = -1;

// Whether this processor runs the vector path. Every ARM64 processor does;
// an x86 one needs SSE2 and SSSE3 (x86-64 promises only the first), as
// CPUID leaf 1 says (a processor too old for CPUID has neither).
bool VectorPathRuns() {
#if !defined(VRIX_VECTOR_MASKS)
  return false;
#elif defined(__i386__) || defined(__x86_64__)
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE2) != 0 &&
         (c & bit_SSSE3) != 0;
#else
  return true;
#endif
}

}  // namespace

MaskPath ChosenMaskPath() {
  if (chosen_path < 0) chosen_path = VectorPathRuns() ? kVectorPath : kWordPath;
  return static_cast<MaskPath>(chosen_path);
}

#if defined(VRIX_MASK_PATH_HOOK)
bool SetMaskPathForTests(MaskPath path) {
  if (path == kVectorPath && !VectorPathRuns()) return false;
  chosen_path = path;
  return true;
}
#endif
