// The removal of marked bytes every path shares: the bytes of a buffer
// range are taken 16 at a time, and a path's piece compaction moves each
// piece's kept bytes down, in order, to where the kept bytes before them
// end. Everything here has internal linkage, so a vector file's copy,
// built for the vector unit, never stands in for the word path's.
#ifndef VRIX_DROP_BYTES_H
#define VRIX_DROP_BYTES_H

#include <stdint.h>
#include <string.h>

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

// Kept bytes among the 16 of the mask keep.
inline uint32_t KeptCount(uint32_t keep) {
  return kKeptBytes.counts[keep & 0xFF] + kKeptBytes.counts[keep >> 8];
}

// Removes the bytes of b in [from, end) whose bits are set in dropped (one
// 64-bit word per 64-byte block of b), moving the others down; returns
// the new end. No byte before from is dropped. Compact writes the kept
// bytes of the 16 at piece, of the 16-bit mask keep, in order from to,
// which is at most piece; it may write anything past them, up to to + 16.
// The pieces lie on 16-byte boundaries of b, so each is inside b, and a
// piece's writes stay below it, or below end for the last one; where the
// last piece's could reach past end it is compacted in a copy, so no byte
// at or past end is written.
template <void (*Compact)(const unsigned char *piece, unsigned char *to,
                          uint32_t keep)>
inline uint32_t DropMarkedBytesWith(unsigned char *b, const uint64_t *dropped,
                                    uint32_t from, uint32_t end) {
  uint32_t write = from & ~15u;
  for (uint32_t read = write; read < end; read += 16) {
    uint32_t keep =
        ~static_cast<uint32_t>(dropped[read >> 6] >> (read & 63)) & 0xFFFF;
    if (end - read < 16) keep &= (1u << (end - read)) - 1;
    if (write + 16 <= end) {
      Compact(b + read, b + write, keep);
    } else {
      unsigned char piece[16];
      memcpy(piece, b + read, 16);
      Compact(piece, piece, keep);
      memcpy(b + write, piece, KeptCount(keep));
    }
    write += KeptCount(keep);
  }
  return write;
}

}  // namespace

#endif
