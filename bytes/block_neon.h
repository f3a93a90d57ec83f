// The 64-byte block of the NEON path on ARM64, where every processor has
// NEON: four 16-byte registers and the table lookup as the keep shuffle.
#ifndef VRIX_BLOCK_NEON_H
#define VRIX_BLOCK_NEON_H

#include <arm_neon.h>
#include <stdint.h>

#include "block_common.h"

namespace {

struct NeonBlock {
  uint8x16_t v0, v1, v2, v3;

  static NeonBlock Load(const unsigned char *p) {
    return {vld1q_u8(p), vld1q_u8(p + 16), vld1q_u8(p + 32), vld1q_u8(p + 48)};
  }
  NeonBlock Equal(unsigned char x) const {
    const uint8x16_t c = vdupq_n_u8(x);
    return {vceqq_u8(v0, c), vceqq_u8(v1, c), vceqq_u8(v2, c), vceqq_u8(v3, c)};
  }
  NeonBlock operator|(const NeonBlock &o) const {
    return {vorrq_u8(v0, o.v0), vorrq_u8(v1, o.v1), vorrq_u8(v2, o.v2),
            vorrq_u8(v3, o.v3)};
  }
  // Each byte (0 or 0xFF) keeps its own bit, then pairwise sums fold the
  // 64 bytes to 8.
  uint64_t Mask() const {
    const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128,
                            1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t s0 = vpaddq_u8(vandq_u8(v0, bit), vandq_u8(v1, bit));
    uint8x16_t s1 = vpaddq_u8(vandq_u8(v2, bit), vandq_u8(v3, bit));
    s0 = vpaddq_u8(s0, s1);
    s0 = vpaddq_u8(s0, s0);
    return vgetq_lane_u64(vreinterpretq_u64_u8(s0), 0);
  }
  static uint32_t CountKept(uint32_t keep) { return KeptCountFromTable(keep); }
  // Looks the kept bytes of the piece up to the front of each 8-byte
  // half, then stores the halves one after the other.
  static void Compact16(const unsigned char *piece, unsigned char *to,
                        uint32_t keep) {
    const uint8x16_t order =
        vcombine_u8(vcreate_u8(kKeptBytes.offsets[keep & 0xFF]),
                    vcreate_u8(kKeptBytes.offsets[keep >> 8] +
                               0x0808080808080808ull));
    const uint8x16_t kept = vqtbl1q_u8(vld1q_u8(piece), order);
    vst1_u8(to, vget_low_u8(kept));
    vst1_u8(to + CountKept(keep & 0xFF), vget_high_u8(kept));
  }
};

}  // namespace

#endif
