// NEON helpers for the ARM64 vector mask files.
#ifndef VRIX_VECTOR_NEON_H
#define VRIX_VECTOR_NEON_H

#include <arm_neon.h>
#include <stdint.h>

namespace {

// Bit 16j + i set where byte i of v[j] is all ones (bytes are 0 or 0xFF):
// each byte keeps its own bit, then pairwise sums fold 64 bytes to 8.
inline uint64_t Bits64(uint8x16_t v0, uint8x16_t v1, uint8x16_t v2,
                       uint8x16_t v3) {
  const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128,
                          1, 2, 4, 8, 16, 32, 64, 128};
  uint8x16_t s0 = vpaddq_u8(vandq_u8(v0, bit), vandq_u8(v1, bit));
  uint8x16_t s1 = vpaddq_u8(vandq_u8(v2, bit), vandq_u8(v3, bit));
  s0 = vpaddq_u8(s0, s1);
  s0 = vpaddq_u8(s0, s0);
  return vgetq_lane_u64(vreinterpretq_u64_u8(s0), 0);
}

}  // namespace

#endif
