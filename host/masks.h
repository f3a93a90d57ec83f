// Bit masks of a cursor buffer's bytes, one 64-bit word per 64-byte block:
// bit i of word k stands for byte 64k + i from where the blocks start. The
// processor's vector unit makes them where it has one (SSE2 on x86, NEON on
// ARM64), a machine word at a time otherwise; both give the same bits.
//
// A block is loaded whole, and always inside the buffer, so bits past the
// valid bytes are whatever those bytes hold: readers look only at the bits
// of valid bytes.
#ifndef VRIX_MASKS_H
#define VRIX_MASKS_H

#include <stdint.h>

#include "read_buffer.h"

enum { kMaskWords = kReadBufferSize / 64 };

// Which code makes the masks. A cursor takes one at open and keeps it.
enum MaskPath : uint8_t {
  kWordPath = 0,    // a machine word at a time: every processor
  kVectorPath = 1,  // SSE2 or NEON
};

// The path for a new cursor: the vector one when this processor has it.
// The processor is asked on the first call only.
MaskPath ChosenMaskPath();

// Makes ChosenMaskPath give path from now on, for tests built with the
// cursors' sources that run both paths; false, changing nothing, when this
// processor has no vector path.
bool SetMaskPathForTests(MaskPath path);

// Classifies blocks [first, last) of b: ends gets the CR and LF bytes,
// commas the commas and quotes the double quotes.
void ClassifyCSVBlocks(MaskPath path, const unsigned char *b, uint32_t first,
                       uint32_t last, uint64_t *ends, uint64_t *commas,
                       uint64_t *quotes);

// Bit i of masks[j] set where byte 64j + i from b is not a space, for the
// count blocks from b.
void NonBlankMasks(MaskPath path, const unsigned char *b, uint32_t count,
                   uint64_t *masks);

// Offset of the first set bit of masks in [from, to), or to.
inline uint32_t NextSetBit(const uint64_t *masks, uint32_t from, uint32_t to) {
  if (from >= to) return to;
  uint32_t k = from >> 6;
  uint64_t w = masks[k] & (~0ull << (from & 63));
  while (w == 0) {
    if (++k >= (to + 63) >> 6) return to;
    w = masks[k];
  }
  uint32_t at = (k << 6) + static_cast<uint32_t>(__builtin_ctzll(w));
  return at < to ? at : to;
}

#endif
