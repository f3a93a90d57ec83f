// SSE2 helpers for the x86 vector mask files, and for nothing else: those
// files alone are built with SSE2 on 32-bit x86, and the helpers have
// internal linkage, so no SSE2 copy of them can stand in for plain code.
#ifndef VRIX_VECTOR_X86_H
#define VRIX_VECTOR_X86_H

#include <emmintrin.h>
#include <stdint.h>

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

// A block's mask from those of its four 16-byte parts. Built from two
// 32-bit halves, it takes no shift of a 64-bit value by a variable count,
// which a 32-bit processor does in several steps.
inline uint64_t Join(uint32_t m0, uint32_t m1, uint32_t m2, uint32_t m3) {
  return static_cast<uint64_t>(m2 | m3 << 16) << 32 | (m0 | m1 << 16);
}

}  // namespace

#endif
