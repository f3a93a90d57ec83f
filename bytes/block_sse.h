// The 64-byte blocks of the SSE path: four 16-byte registers, and the
// keep shuffle of SSSE3. Included only inside a kernel file's target
// region (see target.h).
#ifndef VRIX_BLOCK_SSE_H
#define VRIX_BLOCK_SSE_H

#include <stdint.h>
#include <tmmintrin.h>

#include "block_common.h"

namespace {

struct Sse2Block {
  __m128i v0, v1, v2, v3;

  static __m128i Load16(const unsigned char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  }
  static Sse2Block Load(const unsigned char *p) {
    return {Load16(p), Load16(p + 16), Load16(p + 32), Load16(p + 48)};
  }
  Sse2Block Equal(unsigned char x) const {
    const __m128i c = _mm_set1_epi8(static_cast<char>(x));
    return {_mm_cmpeq_epi8(v0, c), _mm_cmpeq_epi8(v1, c),
            _mm_cmpeq_epi8(v2, c), _mm_cmpeq_epi8(v3, c)};
  }
  Sse2Block operator|(const Sse2Block &o) const {
    return {_mm_or_si128(v0, o.v0), _mm_or_si128(v1, o.v1),
            _mm_or_si128(v2, o.v2), _mm_or_si128(v3, o.v3)};
  }
  // Joined from two 32-bit halves, the mask takes no shift of a 64-bit
  // value by a variable count, which a 32-bit processor does in steps.
  uint64_t Mask() const {
    const uint32_t m0 = static_cast<uint32_t>(_mm_movemask_epi8(v0));
    const uint32_t m1 = static_cast<uint32_t>(_mm_movemask_epi8(v1));
    const uint32_t m2 = static_cast<uint32_t>(_mm_movemask_epi8(v2));
    const uint32_t m3 = static_cast<uint32_t>(_mm_movemask_epi8(v3));
    return static_cast<uint64_t>(m2 | m3 << 16) << 32 | (m0 | m1 << 16);
  }
};

// The SSSE3 byte shuffle moves the kept bytes of the piece to the front
// of each 8-byte half; the halves are then stored one after the other,
// the second low_count bytes (the kept ones of the first half) on. The
// shuffle's order is put together in vector registers from the halves'
// table rows: a row taken through general registers costs a 32-bit
// processor two loads, an add with carry and two stores that the vector
// load of the order then has to wait on.
inline void ShuffleKept16(const unsigned char *piece, unsigned char *to,
                          uint32_t keep, uint32_t low_count) {
  const __m128i low = _mm_loadl_epi64(
      reinterpret_cast<const __m128i *>(&kKeptBytes.offsets[keep & 0xFF]));
  const __m128i high = _mm_loadl_epi64(
      reinterpret_cast<const __m128i *>(&kKeptBytes.offsets[keep >> 8]));
  const __m128i order =
      _mm_unpacklo_epi64(low, _mm_add_epi8(high, _mm_set1_epi8(8)));
  const __m128i kept = _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(piece)), order);
  _mm_storel_epi64(reinterpret_cast<__m128i *>(to), kept);
  _mm_storel_epi64(
      reinterpret_cast<__m128i *>(to + low_count),
      _mm_unpackhi_epi64(kept, kept));
}

struct Ssse3Block : Sse2Block {
  static void Compact16(const unsigned char *piece, unsigned char *to,
                        uint32_t keep) {
    ShuffleKept16(piece, to, keep, CountKept(keep & 0xFF));
  }
  static uint32_t CountKept(uint32_t keep) { return KeptCountFromTable(keep); }
};

}  // namespace

#endif
