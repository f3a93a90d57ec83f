// The word-at-a-time mask makers: the path of processors without a vector
// unit, such as 32-bit x86 ones without SSE2.
#include <string.h>

#include "mask_paths.h"

namespace {

typedef uintptr_t Word;
const Word kEveryByte = ~static_cast<Word>(0) / 0xFF;  // 0x0101..
const Word kLow7 = kEveryByte * 0x7F;

// The word at p, read without alignment.
Word LoadWord(const unsigned char *p) {
  Word w;
  memcpy(&w, p, sizeof w);
  return w;
}

// 0x80 in each byte of w that equals x, 0 in every other byte: the exact
// form, free of the carries of the usual zero-byte test.
Word EqualBytes(Word w, unsigned char x) {
  Word v = w ^ (kEveryByte * x);
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// Bit i set where byte i of the word, in memory order, has its top bit set
// (only 0x80 and 0 bytes come here).
uint64_t Gather(Word high) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Moves bit 8i + 7 to bit i of the top byte, free of carries.
  const Word spread = static_cast<Word>(
      sizeof(Word) == 8 ? 0x0102040810204080ull : 0x10204080ull);
  return (high >> 7) * spread >> (7 * sizeof(Word));
#else
  uint64_t bits = 0;
  for (unsigned i = 0; i < sizeof(Word); i++)
    bits |= static_cast<uint64_t>(high >> (8 * (sizeof(Word) - 1 - i) + 7) & 1)
            << i;
  return bits;
#endif
}

}  // namespace

void ClassifyCSVBlocksWords(const unsigned char *b, uint32_t first,
                            uint32_t last, uint64_t *ends, uint64_t *commas,
                            uint64_t *quotes) {
  for (uint32_t k = first; k < last; k++) {
    const unsigned char *block = b + 64 * k;
    uint64_t e = 0, c = 0, q = 0;
    for (unsigned i = 0; i < 64; i += sizeof(Word)) {
      Word w = LoadWord(block + i);
      e |= Gather(EqualBytes(w, '\r') | EqualBytes(w, '\n')) << i;
      c |= Gather(EqualBytes(w, ',')) << i;
      q |= Gather(EqualBytes(w, '"')) << i;
    }
    ends[k] = e;
    commas[k] = c;
    quotes[k] = q;
  }
}

void NonBlankMasksWords(const unsigned char *b, uint32_t count,
                        uint64_t *masks) {
  for (uint32_t k = 0; k < count; k++) {
    uint64_t blank = 0;
    for (unsigned i = 0; i < 64; i += sizeof(Word))
      blank |= Gather(EqualBytes(LoadWord(b + 64 * k + i), ' ')) << i;
    masks[k] = ~blank;
  }
}
