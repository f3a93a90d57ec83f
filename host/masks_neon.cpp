// The NEON mask makers, the vector path on ARM64, where every processor
// has NEON.
#if defined(__aarch64__)

#include <arm_neon.h>

#include "mask_paths.h"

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

void ClassifyCSVBlocksVector(const unsigned char *b, uint32_t first,
                             uint32_t last, uint64_t *ends, uint64_t *commas,
                             uint64_t *quotes) {
  const uint8x16_t cr = vdupq_n_u8('\r'), lf = vdupq_n_u8('\n');
  const uint8x16_t comma = vdupq_n_u8(','), quote = vdupq_n_u8('"');
  for (uint32_t k = first; k < last; k++) {
    const unsigned char *block = b + 64 * k;
    uint8x16_t v[4];
    for (int j = 0; j < 4; j++) v[j] = vld1q_u8(block + 16 * j);
    ends[k] = Bits64(vorrq_u8(vceqq_u8(v[0], cr), vceqq_u8(v[0], lf)),
                     vorrq_u8(vceqq_u8(v[1], cr), vceqq_u8(v[1], lf)),
                     vorrq_u8(vceqq_u8(v[2], cr), vceqq_u8(v[2], lf)),
                     vorrq_u8(vceqq_u8(v[3], cr), vceqq_u8(v[3], lf)));
    commas[k] = Bits64(vceqq_u8(v[0], comma), vceqq_u8(v[1], comma),
                       vceqq_u8(v[2], comma), vceqq_u8(v[3], comma));
    quotes[k] = Bits64(vceqq_u8(v[0], quote), vceqq_u8(v[1], quote),
                       vceqq_u8(v[2], quote), vceqq_u8(v[3], quote));
  }
}

void NonBlankMasksVector(const unsigned char *b, uint32_t count,
                         uint64_t *masks) {
  const uint8x16_t space = vdupq_n_u8(' ');
  for (uint32_t k = 0; k < count; k++) {
    const unsigned char *block = b + 64 * k;
    masks[k] = ~Bits64(vceqq_u8(vld1q_u8(block), space),
                       vceqq_u8(vld1q_u8(block + 16), space),
                       vceqq_u8(vld1q_u8(block + 32), space),
                       vceqq_u8(vld1q_u8(block + 48), space));
  }
}

#endif
