// The 64-byte blocks of the SSE path: four 16-byte registers, and the
// keep shuffle of SSSE3. Included only inside a kernel file's target
// region (see target.h).
#ifndef VRIX_BLOCK_SSE_H
#define VRIX_BLOCK_SSE_H

#include <stdint.h>
#include <tmmintrin.h>

#include "block_common.h"

namespace {

struct Sse2Block : SparseBitExtract {
  __m128i v[4];

  static Sse2Block Load(const unsigned char *p) {
    Sse2Block b;
    for (int i = 0; i < 4; i++)
      b.v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
    return b;
  }
  Sse2Block Equal(unsigned char x) const {
    Sse2Block r;
    const __m128i c = _mm_set1_epi8(static_cast<char>(x));
    for (int i = 0; i < 4; i++) r.v[i] = _mm_cmpeq_epi8(v[i], c);
    return r;
  }
  Sse2Block operator|(const Sse2Block &o) const {
    Sse2Block r;
    for (int i = 0; i < 4; i++) r.v[i] = _mm_or_si128(v[i], o.v[i]);
    return r;
  }
  Sse2Block operator&(const Sse2Block &o) const {
    Sse2Block r;
    for (int i = 0; i < 4; i++) r.v[i] = _mm_and_si128(v[i], o.v[i]);
    return r;
  }
  // Joined from two 32-bit halves, the mask takes no shift of a 64-bit
  // value by a variable count, which a 32-bit processor does in steps.
  uint64_t Mask() const {
    uint32_t m[4];
    for (int i = 0; i < 4; i++)
      m[i] = static_cast<uint32_t>(_mm_movemask_epi8(v[i]));
    return static_cast<uint64_t>(m[2] | m[3] << 16) << 32 | (m[0] | m[1] << 16);
  }
};

// The SSSE3 byte shuffle moves the kept bytes of the piece to the front
// of each 8-byte half; the halves are then stored one after the other.
inline void ShuffleKept16(const unsigned char *piece, unsigned char *to,
                          uint32_t keep) {
  const __m128i order = _mm_set_epi64x(
      static_cast<long long>(kKeptBytes.offsets[keep >> 8] +
                             0x0808080808080808ull),
      static_cast<long long>(kKeptBytes.offsets[keep & 0xFF]));
  const __m128i kept = _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(piece)), order);
  _mm_storel_epi64(reinterpret_cast<__m128i *>(to), kept);
  _mm_storel_epi64(
      reinterpret_cast<__m128i *>(to + kKeptBytes.counts[keep & 0xFF]),
      _mm_unpackhi_epi64(kept, kept));
}

struct Ssse3Block : Sse2Block {
  static void Compact16(const unsigned char *piece, unsigned char *to,
                        uint32_t keep) {
    ShuffleKept16(piece, to, keep);
  }
};

}  // namespace

#endif
