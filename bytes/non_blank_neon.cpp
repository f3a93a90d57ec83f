// The non-blank masks with NEON, the vector path on ARM64, where every
// processor has NEON.
#if defined(__aarch64__)

#include "non_blank.h"
#include "vector_neon.h"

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
