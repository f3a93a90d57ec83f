// The 64-byte block of the AVX2 path: two 32-byte registers, the keep
// shuffle of SSSE3 in its AVX form, and the BMI2 bit extract. Included
// only inside a kernel file's target region (see target.h).
#ifndef VRIX_BLOCK_AVX2_H
#define VRIX_BLOCK_AVX2_H

#include <immintrin.h>
#include <stdint.h>

#include "block_sse.h"

namespace {

struct Avx2Block {
  __m256i low, high;  // bytes 0 to 31, 32 to 63

  static Avx2Block Load(const unsigned char *p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32))};
  }
  Avx2Block Equal(unsigned char x) const {
    const __m256i c = _mm256_set1_epi8(static_cast<char>(x));
    return {_mm256_cmpeq_epi8(low, c), _mm256_cmpeq_epi8(high, c)};
  }
  Avx2Block operator|(const Avx2Block &o) const {
    return {_mm256_or_si256(low, o.low), _mm256_or_si256(high, o.high)};
  }
  uint64_t Mask() const {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high)))
               << 32 |
           static_cast<uint32_t>(_mm256_movemask_epi8(low));
  }
  static void Compact16(const unsigned char *piece, unsigned char *to,
                        uint32_t keep) {
    ShuffleKept16(piece, to, keep, CountKept(keep & 0xFF));
  }
  // The kept bytes of a piece, from POPCNT: where a piece's kept bytes
  // go then waits on no table load, which measured slower on quoted lines
  // (the store addresses of the compaction hang on it).
  static uint32_t CountKept(uint32_t keep) {
    return static_cast<uint32_t>(_mm_popcnt_u32(keep));
  }
  // The bits of the mask part w at keep's set bits, packed down: the BMI2
  // extract; and the part's set bits.
  static MaskPart Extract(MaskPart w, MaskPart keep) {
#if defined(__x86_64__)
    return _pext_u64(w, keep);
#else
    return _pext_u32(w, keep);
#endif
  }
  static uint32_t Count(MaskPart w) {
#if defined(__x86_64__)
    return static_cast<uint32_t>(_mm_popcnt_u64(w));
#else
    return static_cast<uint32_t>(_mm_popcnt_u32(w));
#endif
  }
};

}  // namespace

#endif
