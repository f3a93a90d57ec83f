// The kernels of both plug-ins, each written once over a 64-byte block
// type (block_*.h): Load, Equal to a byte, |, Mask to a 64-bit word,
// the 16-byte keep shuffle Compact16 and CountKept, the bytes its mask
// keeps, and for the squeeze, on blocks whose unit has them, the bit
// Extract and Count of a mask part. A kernel file instantiates them for
// its block inside its target region (see target.h); everything here has
// internal linkage, so one instruction set's copy never stands in for
// another's. Beside them, the CSV step that reads only masks,
// MarkDroppedQuotes, the same on every path, built for the target's base
// set where the scanner includes it.
#ifndef VRIX_KERNELS_H
#define VRIX_KERNELS_H

#include <stdint.h>
#include <string.h>

#include "bits.h"
#include "block_common.h"

namespace {

// CSV: the line ends (CR and LF), commas and quotes of blocks
// [first, last) of b.
template <class Block>
void ClassifyCSVWith(const unsigned char *b, uint32_t first, uint32_t last,
                     uint64_t *ends, uint64_t *commas, uint64_t *quotes) {
  for (uint32_t k = first; k < last; k++) {
    const auto v = Block::Load(b + 64 * k);
    ends[k] = (v.Equal('\r') | v.Equal('\n')).Mask();
    commas[k] = v.Equal(',').Mask();
    quotes[k] = v.Equal('"').Mask();
  }
}

// dBase: the bytes that are not spaces, of the count blocks from b.
template <class Block>
void NonBlankWith(const unsigned char *b, uint32_t count, uint64_t *masks) {
  for (uint32_t k = 0; k < count; k++)
    masks[k] = ~Block::Load(b + 64 * k).Equal(' ').Mask();
}

// Removes the bytes of b in [from, end) whose bits are set in dropped (one
// 64-bit word per 64-byte block of b), moving the others down; returns
// the new end. No byte before from is dropped. The bytes go 16 at a time:
// Compact16 writes the kept bytes of the 16 at piece, of the 16-bit mask
// keep, in order from to, which is at most piece, and may write anything
// past them up to to + 16. The pieces lie on 16-byte boundaries of b, so
// each is inside b, and a piece's writes stay below it, or below end for
// the last one; where the last piece's could reach past end it is
// compacted in a copy, so no byte at or past end is written.
template <class Block>
uint32_t DropMarkedBytesWith(unsigned char *b, const uint64_t *dropped,
                             uint32_t from, uint32_t end) {
  uint32_t write = from & ~15u;
  for (uint32_t read = write; read < end; read += 16) {
    // The piece's 16 bits in one load, with no shift of a mask word by the
    // piece's place in it (a double shift and a select on a 32-bit
    // processor).
    uint32_t keep = ~static_cast<uint32_t>(MaskBitsAt<uint16_t>(dropped, read / 8)) & 0xFFFF;
    if (end - read < 16) keep &= (1u << (end - read)) - 1;  // the last piece
    if (write + 16 <= end) {
      Block::Compact16(b + read, b + write, keep);
    } else {
      unsigned char piece[16];
      memcpy(piece, b + read, 16);
      Block::Compact16(piece, piece, keep);
      memcpy(b + write, piece, Block::CountKept(keep));
    }
    write += Block::CountKept(keep);
  }
  return write;
}

// Writes to out the bits of marks in [start, end) moved down past the bits
// set in dropped below them: where the marks stand once the dropped bytes
// are gone, from bit start on. Taken a mask part at a time, so a 32-bit
// processor shifts no 64-bit value. out may be dropped itself: a part of
// out is written only once the parts of dropped up to it have been read.
// No mark is a dropped byte, and dropped has no bits before start.
template <class Block>
void SqueezeBitsWith(const uint64_t *marks, const uint64_t *dropped,
                     uint32_t start, uint32_t end, uint64_t *out) {
  const uint32_t first = start / kMaskPartBits, last = (end - 1) / kMaskPartBits;
  uint32_t to = first, fill = 0;  // the part being filled, its bits so far
  MaskPart pending = 0;
  for (uint32_t j = first; j <= last; j++) {
    const MaskPart d = MaskPartOf(dropped, j);
    const MaskPart packed = Block::Extract(
        MaskPartOf(marks, j) & SpanBits<MaskPart>(j, start, end),
        static_cast<MaskPart>(~d));
    const uint32_t n = kMaskPartBits - Block::Count(d);  // bytes kept
    pending |= packed << fill;
    if (fill + n >= kMaskPartBits) {
      SetMaskPart(out, to++, pending);
      pending = fill == 0 ? 0 : packed >> (kMaskPartBits - fill);
      fill = fill + n - kMaskPartBits;
    } else {
      fill += n;
    }
  }
  if (fill != 0) SetMaskPart(out, to, pending);
}

// CSV: marks in dropped, for the mask parts of the line [start, end), the
// quotes its unquoting removes, from the line's comma and quote masks, and
// returns the offset of the first, or end when there is none. The quote
// opening a field (the line's first byte, or the byte after a comma) is
// dropped; of each run of quotes after it the second of each pair, taken
// left to right, is kept and every other quote dropped. So a run that
// starts at an even offset keeps its quotes at odd offsets, and the other
// way round. Adding the first bit of each run that starts at an even
// offset to the runs clears those runs, the carry running through each and
// on into the next part, and leaves the others: that tells the two kinds
// apart for a whole part at once (a 32-bit processor takes 32 bits at a
// time, with no 64-bit addition in steps). Only the parts the line touches
// are written, their bits outside the line cleared.
inline uint32_t MarkDroppedQuotes(const uint64_t *commas,
                                  const uint64_t *quotes, uint32_t start,
                                  uint32_t end, uint64_t *dropped) {
  const MaskPart kEven = static_cast<MaskPart>(0x5555555555555555ull);  // even offsets
  const uint32_t first_part = start / kMaskPartBits,
                 last_part = (end - 1) / kMaskPartBits;
  MaskPart field_start_in = MaskPart{1} << (start % kMaskPartBits);  // the line's first byte
  MaskPart run_in = 0;       // a run goes on from the part before
  MaskPart even_run_in = 0;  // and began at an even offset
  uint32_t first = end;
  for (uint32_t j = first_part; j <= last_part; j++) {
    const MaskPart line = SpanBits<MaskPart>(j, start, end);
    const MaskPart c = MaskPartOf(commas, j) & line;
    const MaskPart q = MaskPartOf(quotes, j) & line;
    const MaskPart runs = q & ~(c << 1 | field_start_in);
    field_start_in = c >> (kMaskPartBits - 1);
    const MaskPart run_starts = runs & ~(runs << 1 | run_in);
    run_in = runs >> (kMaskPartBits - 1);
    const MaskPart carried = runs + ((run_starts & kEven) | even_run_in);
    even_run_in = carried < runs;
    const MaskPart kept = runs & ((runs & ~carried) ^ kEven);
    const MaskPart d = q & ~kept;
    SetMaskPart(dropped, j, d);
    if (first == end && d != 0) first = j * kMaskPartBits + LowestSetBit(d);
  }
  return first;
}

}  // namespace

#endif
