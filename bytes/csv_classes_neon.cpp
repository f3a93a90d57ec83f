// The CSV byte classes, and the removal of dropped bytes with the NEON
// table lookup: the vector path on ARM64, where every processor has NEON.
#if defined(__aarch64__)

#include "csv_classes.h"
#include "drop_bytes.h"
#include "vector_neon.h"

namespace {

// Looks the kept bytes of the piece up to the front of each 8-byte half,
// then stores the halves one after the other.
inline void CompactVector(const unsigned char *piece, unsigned char *to,
                          uint32_t keep) {
  const uint8x16_t order =
      vcombine_u8(vcreate_u8(kKeptBytes.offsets[keep & 0xFF]),
                  vcreate_u8(kKeptBytes.offsets[keep >> 8] +
                             0x0808080808080808ull));
  const uint8x16_t kept = vqtbl1q_u8(vld1q_u8(piece), order);
  vst1_u8(to, vget_low_u8(kept));
  vst1_u8(to + kKeptBytes.counts[keep & 0xFF], vget_high_u8(kept));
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

uint32_t DropMarkedBytesVector(unsigned char *b, const uint64_t *dropped,
                               uint32_t from, uint32_t end) {
  return DropMarkedBytesWith<CompactVector>(b, dropped, from, end);
}

#endif
