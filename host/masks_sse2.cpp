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

}  // namespace

void ClassifyCSVBlocksVector(const unsigned char *b, uint32_t first,
                             uint32_t last, uint64_t *ends, uint64_t *commas,
                             uint64_t *quotes) {
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (uint32_t k = first; k < last; k++) {
    const unsigned char *block = b + 64 * k;
    uint64_t e = 0, c = 0, q = 0;
    for (unsigned i = 0; i < 64; i += 16) {
      __m128i v = Load16(block + i);
      __m128i end = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
      e |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(end)))
           << i;
      c |= static_cast<uint64_t>(Equal16(v, ',')) << i;
      q |= static_cast<uint64_t>(Equal16(v, '"')) << i;
    }
    ends[k] = e;
    commas[k] = c;
    quotes[k] = q;
  }
}

void NonBlankMasksVector(const unsigned char *b, uint32_t count,
                         uint64_t *masks) {
  for (uint32_t k = 0; k < count; k++) {
    uint64_t blank = 0;
    for (unsigned i = 0; i < 64; i += 16)
      blank |= static_cast<uint64_t>(Equal16(Load16(b + 64 * k + i), ' '))
               << i;
    masks[k] = ~blank;
  }
}

#endif
