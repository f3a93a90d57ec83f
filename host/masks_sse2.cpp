// The SSE2 mask makers, the vector path on x86.
//
// On 32-bit x86 the rest of the plug-in is built for processors without
// SSE2, so this file alone turns it on. Only a cursor on the vector path
// calls in here, and ChosenMaskPath gives that path only after CPUID has
// said the processor has SSE2. Everything here but the two entry points
// has internal linkage, so no SSE2 copy of a shared inline function can
// stand in for the plain one elsewhere.
#if defined(__i386__) || defined(__x86_64__)

#if !defined(__SSE2__)
#pragma GCC target("sse2")
#endif

#include <emmintrin.h>

#include "mask_paths.h"

namespace {

// Bit i set where byte i of v is x.
inline uint32_t Equal16(__m128i v, char x) {
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(x))));
}

// The 16 bytes at p.
inline __m128i Load16(const unsigned char *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Bit i set where byte i of v is CR or LF.
inline uint32_t LineEnd16(__m128i v) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
}

// A block's mask from those of its four 16-byte parts. Built from two
// 32-bit halves, it takes no shift of a 64-bit value by a variable count,
// which a 32-bit processor does in several steps.
inline uint64_t Join(uint32_t m0, uint32_t m1, uint32_t m2, uint32_t m3) {
  return static_cast<uint64_t>(m2 | m3 << 16) << 32 | (m0 | m1 << 16);
}

}  // namespace

void ClassifyCSVBlocksVector(const unsigned char *b, uint32_t first,
                             uint32_t last, uint64_t *ends, uint64_t *commas,
                             uint64_t *quotes) {
  for (uint32_t k = first; k < last; k++) {
    const unsigned char *block = b + 64 * k;
    const __m128i v0 = Load16(block), v1 = Load16(block + 16);
    const __m128i v2 = Load16(block + 32), v3 = Load16(block + 48);
    ends[k] = Join(LineEnd16(v0), LineEnd16(v1), LineEnd16(v2), LineEnd16(v3));
    commas[k] = Join(Equal16(v0, ','), Equal16(v1, ','), Equal16(v2, ','),
                     Equal16(v3, ','));
    quotes[k] = Join(Equal16(v0, '"'), Equal16(v1, '"'), Equal16(v2, '"'),
                     Equal16(v3, '"'));
  }
}

void NonBlankMasksVector(const unsigned char *b, uint32_t count,
                         uint64_t *masks) {
  for (uint32_t k = 0; k < count; k++) {
    const unsigned char *block = b + 64 * k;
    masks[k] = ~Join(Equal16(Load16(block), ' '),
                     Equal16(Load16(block + 16), ' '),
                     Equal16(Load16(block + 32), ' '),
                     Equal16(Load16(block + 48), ' '));
  }
}

#endif
