// The 64-byte block of the word path: eight (or, on a 32-bit processor,
// sixteen) machine words, with byte tests free of carries.
#ifndef VRIX_BLOCK_WORDS_H
#define VRIX_BLOCK_WORDS_H

#include <stdint.h>
#include <string.h>

#include "block_common.h"

namespace {

// Each word of a block, the loop unrolled so the words stay in registers.
#define VRIX_EACH_WORD(i) \
  _Pragma("GCC unroll 16") for (int i = 0; i < kWords; i++)

struct WordBlock {
  typedef uintptr_t Word;
  enum { kWords = 64 / sizeof(Word) };
  static constexpr Word kEveryByte = ~static_cast<Word>(0) / 0xFF;  // 0x0101..
  static constexpr Word kLow7 = kEveryByte * 0x7F;
  // 0x80 in each byte that passed a test, 0 in every other byte.
  Word w[kWords];

  static WordBlock Load(const unsigned char *p) {
    WordBlock b;
    VRIX_EACH_WORD(i) memcpy(&b.w[i], p + sizeof(Word) * i, sizeof(Word));
    return b;
  }
  // The bytes equal to x: the exact form, free of the carries of the usual
  // zero-byte test.
  WordBlock Equal(unsigned char x) const {
    WordBlock r;
    VRIX_EACH_WORD(i) {
      const Word v = w[i] ^ (kEveryByte * x);
      r.w[i] = ~(((v & kLow7) + kLow7) | v | kLow7);
    }
    return r;
  }
  WordBlock operator|(const WordBlock &o) const {
    WordBlock r;
    VRIX_EACH_WORD(i) r.w[i] = w[i] | o.w[i];
    return r;
  }
  // Bit i set where byte i passed. Each word's bit 8i + 7 moves to bit i
  // of its top byte, free of carries; bytes are little-endian everywhere.
  uint64_t Mask() const {
    const Word spread = static_cast<Word>(
        sizeof(Word) == 8 ? 0x0102040810204080ull : 0x10204080ull);
    uint64_t m = 0;
    VRIX_EACH_WORD(i)
      m |= static_cast<uint64_t>((w[i] >> 7) * spread >> (7 * sizeof(Word)))
           << (sizeof(Word) * i);
    return m;
  }
  static uint32_t CountKept(uint32_t keep) { return KeptCountFromTable(keep); }
  // Writes each byte of the piece to to[n], n counting the kept bytes
  // before it, so a dropped byte is written over by the next kept one.
  static void Compact16(const unsigned char *piece, unsigned char *to,
                        uint32_t keep) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < 16; i++) {
      to[n] = piece[i];
      n += keep >> i & 1;
    }
  }
};

#undef VRIX_EACH_WORD

}  // namespace

#endif
