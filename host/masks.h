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
#include <string.h>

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

// The masks read a machine word at a time where that is cheaper than a
// 64-bit word: a 32-bit processor takes each mask word as two halves, with
// plain 32-bit operations. The words are little-endian on every target,
// so part j of masks holds bits 32j to 32j + 31 there.
#if UINTPTR_MAX > 0xffffffffu
typedef uint64_t MaskPart;
#else
typedef uint32_t MaskPart;
#endif
enum { kMaskPartBits = 8 * sizeof(MaskPart) };

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "mask parts are read as pieces of the mask words");

// Part j of the 64-bit words at masks.
inline MaskPart MaskPartOf(const uint64_t *masks, uint32_t j) {
  MaskPart w;
  memcpy(&w, reinterpret_cast<const unsigned char *>(masks) +
                 sizeof(MaskPart) * j,
         sizeof w);
  return w;
}

// Sets part j of the 64-bit words at masks to w.
inline void SetMaskPart(uint64_t *masks, uint32_t j, MaskPart w) {
  memcpy(reinterpret_cast<unsigned char *>(masks) + sizeof(MaskPart) * j, &w,
         sizeof w);
}

// Index of the lowest set bit of w, which is not 0. A 32-bit processor
// takes it from w's halves: its 64-bit count is a library call.
inline uint32_t LowestSetBit(uint64_t w) {
#if UINTPTR_MAX > 0xffffffffu
  return static_cast<uint32_t>(__builtin_ctzll(w));
#else
  const uint32_t low = static_cast<uint32_t>(w);
  if (low != 0) return static_cast<uint32_t>(__builtin_ctz(low));
  return 32 + static_cast<uint32_t>(__builtin_ctz(static_cast<uint32_t>(w >> 32)));
#endif
}

// Index of the lowest set bit of the mask part w, which is not 0.
inline uint32_t LowestSetBit(uint32_t w) {
  return static_cast<uint32_t>(__builtin_ctz(w));
}

// Index of the highest set bit of w, which is not 0; from the halves on a
// 32-bit processor, as above.
inline uint32_t HighestSetBit(uint64_t w) {
#if UINTPTR_MAX > 0xffffffffu
  return 63 - static_cast<uint32_t>(__builtin_clzll(w));
#else
  const uint32_t high = static_cast<uint32_t>(w >> 32);
  if (high != 0) return 63 - static_cast<uint32_t>(__builtin_clz(high));
  return 31 - static_cast<uint32_t>(__builtin_clz(static_cast<uint32_t>(w)));
#endif
}

// Offset of the first set bit of masks in [from, to), or to.
inline uint32_t NextSetBit(const uint64_t *masks, uint32_t from, uint32_t to) {
  if (from >= to) return to;
  uint32_t k = from >> 6;
  uint64_t w = masks[k] & (~0ull << (from & 63));
  while (w == 0) {
    if (++k >= (to + 63) >> 6) return to;
    w = masks[k];
  }
  uint32_t at = (k << 6) + LowestSetBit(w);
  return at < to ? at : to;
}

#endif
