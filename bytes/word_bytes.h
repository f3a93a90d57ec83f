// Byte tests a machine word at a time, for the word paths of the mask
// makers.
#ifndef VRIX_WORD_BYTES_H
#define VRIX_WORD_BYTES_H

#include <stdint.h>
#include <string.h>

namespace wordbytes {

typedef uintptr_t Word;
const Word kEveryByte = ~static_cast<Word>(0) / 0xFF;  // 0x0101..
const Word kLow7 = kEveryByte * 0x7F;

// The word at p, read without alignment.
inline Word LoadWord(const unsigned char *p) {
  Word w;
  memcpy(&w, p, sizeof w);
  return w;
}

// 0x80 in each byte of w that equals x, 0 in every other byte: the exact
// form, free of the carries of the usual zero-byte test.
inline Word EqualBytes(Word w, unsigned char x) {
  Word v = w ^ (kEveryByte * x);
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// Bit i set where byte i of the word, in memory order, has its top bit set
// (only 0x80 and 0 bytes come here). Moves bit 8i + 7 to bit i of the top
// byte, free of carries; the bytes are little-endian on every target.
inline uint64_t Gather(Word high) {
  const Word spread = static_cast<Word>(
      sizeof(Word) == 8 ? 0x0102040810204080ull : 0x10204080ull);
  return (high >> 7) * spread >> (7 * sizeof(Word));
}

}  // namespace wordbytes

#endif
