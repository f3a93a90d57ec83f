// The CSV byte classes with SSE2, the vector path on x86.
//
// On 32-bit x86 the rest of the plug-in is built for processors without
// SSE2, so this file alone turns it on. Only a cursor on the vector path
// calls in here, and ChosenMaskPath gives that path only after CPUID has
// said the processor has it.
#if defined(__i386__) || defined(__x86_64__)

#if !defined(__SSE2__)
#pragma GCC target("sse2")
#endif

#include "csv_classes.h"
#include "vector_x86.h"

namespace {

// Bit i set where byte i of v is CR or LF.
inline uint32_t LineEnd16(__m128i v) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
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

#endif
