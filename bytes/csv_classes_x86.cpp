// The CSV byte classes with SSE2, and the removal of dropped bytes with
// the SSSE3 byte shuffle: the vector path on x86.
//
// The rest of the plug-in is built for processors without SSSE3 (on 32-bit
// x86 without SSE2 either), so this file alone turns it on. Only a cursor
// on the vector path calls in here, and ChosenMaskPath gives that path
// only after CPUID has said the processor has both. Everything here but
// the entry points has internal linkage, so no SSSE3 copy of a shared
// inline function can stand in for the plain one elsewhere.
#if defined(__i386__) || defined(__x86_64__)

#if !defined(__SSSE3__) && defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#elif !defined(__SSSE3__)
#pragma GCC target("ssse3")
#endif

#include <tmmintrin.h>

#include "csv_classes.h"
#include "drop_bytes.h"
#include "vector_x86.h"

namespace {

// Bit i set where byte i of v is CR or LF.
inline uint32_t LineEnd16(__m128i v) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
}

// Shuffles the kept bytes of the piece to the front of each 8-byte half,
// then stores the halves one after the other.
inline void CompactVector(const unsigned char *piece, unsigned char *to,
                          uint32_t keep) {
  const __m128i order = _mm_set_epi64x(
      static_cast<long long>(kKeptBytes.offsets[keep >> 8] +
                             0x0808080808080808ull),
      static_cast<long long>(kKeptBytes.offsets[keep & 0xFF]));
  const __m128i kept = _mm_shuffle_epi8(Load16(piece), order);
  _mm_storel_epi64(reinterpret_cast<__m128i *>(to), kept);
  _mm_storel_epi64(
      reinterpret_cast<__m128i *>(to + kKeptBytes.counts[keep & 0xFF]),
      _mm_unpackhi_epi64(kept, kept));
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

uint32_t DropMarkedBytesVector(unsigned char *b, const uint64_t *dropped,
                               uint32_t from, uint32_t end) {
  return DropMarkedBytesWith<CompactVector>(b, dropped, from, end);
}

#if !defined(__SSSE3__) && defined(__clang__)
#pragma clang attribute pop
#endif

#endif
