// What the block types share: the table of the 16-byte keep shuffle. Everything
// here has internal linkage, so a kernel file's copy, built for its
// instruction set, never stands in for another's.
#ifndef VRIX_BLOCK_COMMON_H
#define VRIX_BLOCK_COMMON_H

#include <stdint.h>


namespace {

// For each 8-bit mask of kept bytes: the offsets of its set bits, lowest
// first, one a byte (the bytes past them 0), and how many there are.
struct KeptByteTables {
  uint64_t offsets[256];
  uint8_t counts[256];
};

constexpr KeptByteTables MakeKeptByteTables() {
  KeptByteTables t{};
  for (uint32_t mask = 0; mask < 256; mask++) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < 8; i++)
      if (mask >> i & 1) t.offsets[mask] |= static_cast<uint64_t>(i) << (8 * n++);
    t.counts[mask] = static_cast<uint8_t>(n);
  }
  return t;
}

constexpr KeptByteTables kKeptBytes = MakeKeptByteTables();

// Kept bytes among the 16 of the mask keep, from the table: the count of
// a block without a bit count instruction.
inline uint32_t KeptCountFromTable(uint32_t keep) {
  return kKeptBytes.counts[keep & 0xFF] + kKeptBytes.counts[keep >> 8];
}

}  // namespace

#endif
