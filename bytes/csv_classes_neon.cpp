// The CSV byte classes with NEON, the vector path on ARM64, where every
// processor has NEON.
#if defined(__aarch64__)

#include "csv_classes.h"
#include "vector_neon.h"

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

#endif
