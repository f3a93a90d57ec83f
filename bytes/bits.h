// Bit helpers for the byte masks: one 64-bit word per 64-byte block of a
// buffer, bit i of word k standing for byte 64k + i. Readers look only at
// the bits of valid bytes.
#ifndef VRIX_BITS_H
#define VRIX_BITS_H

#include <stdint.h>
#include <string.h>

// The scans read the masks a machine word at a time (MaskPart): the CSV
// line search, field split, marking of dropped quotes and squeeze of a
// quoted line's commas, the move of the CSV masks at a compaction, and the
// dBase trims. A 32-bit processor takes each mask word there as two
// halves, with plain 32-bit operations; the kernels that make the masks
// write 64-bit words. The words are little-endian on every target, so
// part j of masks holds bits 32j to 32j + 31 there, and any run of bits
// from a byte boundary can be loaded whole (MaskBitsAt).
#if UINTPTR_MAX > 0xffffffffu
typedef uint64_t MaskPart;
#else
typedef uint32_t MaskPart;
#endif
enum { kMaskPartBits = 8 * sizeof(MaskPart) };

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "mask parts are read as pieces of the mask words");

// The bits of masks from mask byte `byte` on, as many as W holds: bit i
// of the result stands for buffer byte 8 * byte + i.
template <class W>
inline W MaskBitsAt(const uint64_t *masks, uint32_t byte) {
  W w;
  memcpy(&w, reinterpret_cast<const unsigned char *>(masks) + byte, sizeof w);
  return w;
}

// Part j of the 64-bit words at masks.
inline MaskPart MaskPartOf(const uint64_t *masks, uint32_t j) {
  return MaskBitsAt<MaskPart>(masks, sizeof(MaskPart) * j);
}

// Sets part j of the 64-bit words at masks to w.
inline void SetMaskPart(uint64_t *masks, uint32_t j, MaskPart w) {
  memcpy(reinterpret_cast<unsigned char *>(masks) + sizeof(MaskPart) * j, &w,
         sizeof w);
}

// Index of the lowest set bit of the mask part w, which is not 0.
inline uint32_t LowestSetBit(MaskPart w) {
#if UINTPTR_MAX > 0xffffffffu
  return static_cast<uint32_t>(__builtin_ctzll(w));
#else
  return static_cast<uint32_t>(__builtin_ctz(w));
#endif
}

// Index of the highest set bit of the mask part w, which is not 0: the
// count of the zeros above it xor 63 or 31, which compilers make one bit
// scan.
inline uint32_t HighestSetBit(MaskPart w) {
#if UINTPTR_MAX > 0xffffffffu
  return static_cast<uint32_t>(__builtin_clzll(w)) ^ 63;
#else
  return static_cast<uint32_t>(__builtin_clz(w)) ^ 31;
#endif
}

// Number of set bits of w. Where the target's base instruction set has no
// population count (x86 before SSE4.2) the builtin is a library call, so
// the bits are summed in place, from the halves on a 32-bit processor.
inline uint32_t PopCount(uint32_t w) {
#if defined(__aarch64__) || defined(__POPCNT__)
  return static_cast<uint32_t>(__builtin_popcount(w));
#else
  w -= w >> 1 & 0x55555555u;
  w = (w & 0x33333333u) + (w >> 2 & 0x33333333u);
  w = (w + (w >> 4)) & 0x0F0F0F0Fu;
  return (w * 0x01010101u) >> 24;
#endif
}
inline uint32_t PopCount(uint64_t w) {
#if defined(__aarch64__) || defined(__POPCNT__)
  return static_cast<uint32_t>(__builtin_popcountll(w));
#elif UINTPTR_MAX > 0xffffffffu
  w -= w >> 1 & 0x5555555555555555ull;
  w = (w & 0x3333333333333333ull) + (w >> 2 & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<uint32_t>((w * 0x0101010101010101ull) >> 56);
#else
  return PopCount(static_cast<uint32_t>(w)) +
         PopCount(static_cast<uint32_t>(w >> 32));
#endif
}

// The bits of word j, of W's width, that stand for offsets in [from, to),
// to > from: all of them for a word inside the span, the ends cut off in
// its first and last word.
template <class W>
inline W SpanBits(uint32_t j, uint32_t from, uint32_t to) {
  constexpr uint32_t kBits = 8 * sizeof(W);
  const W all = static_cast<W>(~W(0));
  W bits = all;
  if (j == from / kBits) bits = static_cast<W>(bits << from % kBits);
  if (j == (to - 1) / kBits)
    bits = static_cast<W>(bits & all >> (kBits - 1 - (to - 1) % kBits));
  return bits;
}

// Moves the bits of each of the masks in [by, end) down to [0, end - by),
// where the bytes they stand for go when the buffer is compacted: each
// mask part is funnel-shifted from the two it now straddles, the higher
// carried on to the next part, all the masks in one walk (unrolled over
// the masks, so each one's carried part stays in a register). Only parts up
// to the one holding bit end - 1 are read; the bits past end - by in the
// last part written are whatever stood above end.
template <int kCount>
inline void ShiftMasksDown(uint64_t *const (&masks)[kCount], uint32_t by,
                           uint32_t end) {
  if (end <= by) return;
  const uint32_t skip = by / kMaskPartBits, shift = by % kMaskPartBits;
  const uint32_t last = (end - 1) / kMaskPartBits - skip;  // written last
  if (shift == 0) {
    for (uint64_t *m : masks)
      memmove(m, reinterpret_cast<unsigned char *>(m) + sizeof(MaskPart) * skip,
              sizeof(MaskPart) * (last + 1));
    return;
  }
  MaskPart low[kCount];
  for (int i = 0; i < kCount; i++) low[i] = MaskPartOf(masks[i], skip);
  for (uint32_t j = 0; j < last; j++) {
#pragma GCC unroll 4
    for (int i = 0; i < kCount; i++) {
      const MaskPart high = MaskPartOf(masks[i], skip + j + 1);
      SetMaskPart(masks[i], j,
                  low[i] >> shift | high << (kMaskPartBits - shift));
      low[i] = high;
    }
  }
  for (int i = 0; i < kCount; i++) SetMaskPart(masks[i], last, low[i] >> shift);
}

// Offset of the first set bit of masks in [from, to), or to; sets *any
// when others has a bit in [from, that offset), and otherwise leaves it.
// One walk reads both masks a mask part at a time: the first part is cut
// to the span with a shift, a bit found at or past to gives to, and the
// others of the last part read are cut below the offset.
inline uint32_t NextSetBitNoting(const uint64_t *masks, const uint64_t *others,
                                 uint32_t from, uint32_t to, bool *any) {
  if (from >= to) return to;
  const uint32_t last = (to - 1) / kMaskPartBits;
  uint32_t j = from / kMaskPartBits;
  const MaskPart from_on = static_cast<MaskPart>(~MaskPart{0} << (from % kMaskPartBits));
  MaskPart w = MaskPartOf(masks, j) & from_on, o = MaskPartOf(others, j) & from_on;
  MaskPart before = 0;  // the others of the parts before j
  while (w == 0 && j < last) {
    before |= o;
    j++;
    w = MaskPartOf(masks, j);
    o = MaskPartOf(others, j);
  }
  uint32_t at = w != 0 ? j * kMaskPartBits + LowestSetBit(w) : to;
  if (at > to) at = to;
  const uint32_t below = at - j * kMaskPartBits;  // the bits of part j before at
  if (below < kMaskPartBits) o &= static_cast<MaskPart>((MaskPart{1} << below) - 1);
  if ((before | o) != 0) *any = true;
  return at;
}

#endif
