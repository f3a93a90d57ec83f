// Byte searches over a cursor's buffer, many bytes at a time: 16 with SSE2,
// a machine word otherwise (plain i686 has no SSE2).
//
// Every function takes the buffer's first byte b and offsets into it, and
// loads nothing outside [b, b + limit), where limit is at most the fill
// count. A 16-byte load that would cross limit is moved back to end at it
// and the bytes it takes below the search start are masked off; a buffer
// holding fewer than 16 bytes is searched a word at a time.
#ifndef VRIX_BYTE_SEARCH_H
#define VRIX_BYTE_SEARCH_H

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The word-at-a-time versions: used where SSE2 is missing, compiled
// everywhere so the tests check them too.

typedef uintptr_t SearchWord;
const SearchWord kEveryByte = ~static_cast<SearchWord>(0) / 0xFF;  // 0x0101..

// The word at p, read without alignment.
inline SearchWord LoadWord(const unsigned char *p) {
  SearchWord w;
  memcpy(&w, p, sizeof w);
  return w;
}

// Non-zero when some byte of w is zero.
inline SearchWord HasZeroByte(SearchWord w) {
  return (w - kEveryByte) & ~w & (kEveryByte << 7);
}

// Bit i set where byte i of the word loaded at p is x.
inline uint32_t WordMatchBits(const unsigned char *p, unsigned char x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const SearchWord low7 = kEveryByte * 0x7F;
  SearchWord v = LoadWord(p) ^ (kEveryByte * x);        // zero where p[i] is x
  SearchWord high = ~(((v & low7) + low7) | v | low7);  // 0x80 there, exactly
  // Gathers bit 8i + 7 to bit i of the top byte, free of carries.
  const SearchWord gather = static_cast<SearchWord>(
      sizeof(SearchWord) == 8 ? 0x0102040810204080ull : 0x10204080ull);
  return static_cast<uint32_t>((high >> 7) * gather >>
                               (7 * sizeof(SearchWord)));
#else
  uint32_t bits = 0;
  for (unsigned i = 0; i < sizeof(SearchWord); i++)
    bits |= static_cast<uint32_t>(p[i] == x) << i;
  return bits;
#endif
}

// Offset of the first x or y in [from, to), or to; to <= limit.
inline uint32_t FindEitherByWords(const unsigned char *b, uint32_t from,
                                  uint32_t to, uint32_t limit, unsigned char x,
                                  unsigned char y) {
  const SearchWord wx = kEveryByte * x, wy = kEveryByte * y;
  for (; from < to && from + sizeof(SearchWord) <= limit;
       from += sizeof(SearchWord)) {
    SearchWord w = LoadWord(b + from);
    if (HasZeroByte(w ^ wx) | HasZeroByte(w ^ wy)) break;  // it is in w
  }
  while (from < to && b[from] != x && b[from] != y) from++;
  return from < to ? from : to;
}

// Bit i set in *mx where b[at + i] is x and in *my where it is y, for the
// bytes of [at, to) below at + 16; to <= limit.
inline void MatchMasksByWords(const unsigned char *b, uint32_t at, uint32_t to,
                              uint32_t limit, unsigned char x, unsigned char y,
                              uint32_t *mx, uint32_t *my) {
  (void)limit;  // every load lies inside [at, to)
  uint32_t end = to - at < 16 ? to : at + 16;
  uint32_t i = at;
  *mx = *my = 0;
  for (; i + sizeof(SearchWord) <= end; i += sizeof(SearchWord)) {
    *mx |= WordMatchBits(b + i, x) << (i - at);
    *my |= WordMatchBits(b + i, y) << (i - at);
  }
  for (; i < end; i++) {
    *mx |= static_cast<uint32_t>(b[i] == x) << (i - at);
    *my |= static_cast<uint32_t>(b[i] == y) << (i - at);
  }
}

// Offset just past the last byte of [from, to) that is not a space, or
// from. Loads stay inside [from, to).
inline uint32_t TrimSpacesByWords(const unsigned char *b, uint32_t from,
                                  uint32_t to) {
  const SearchWord spaces = kEveryByte * ' ';
  while (to - from >= sizeof(SearchWord) &&
         LoadWord(b + to - sizeof(SearchWord)) == spaces)
    to -= sizeof(SearchWord);
  while (to > from && b[to - 1] == ' ') to--;
  return to;
}

#if defined(__SSE2__)

// The 16 bytes from at, or when they would cross limit the last 16 below
// limit; *skip is the number of bytes loaded below at.
inline __m128i Load16(const unsigned char *b, uint32_t at, uint32_t limit,
                      uint32_t *skip) {
  uint32_t from = at + 16 <= limit ? at : limit - 16;
  *skip = at - from;
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + from));
}

// Bit i set where byte i of v is x.
inline uint32_t EqualMask(__m128i v, unsigned char x) {
  return static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(x)))));
}

// Offset of the first x or y in [from, to), or to; to <= limit.
inline uint32_t FindEither(const unsigned char *b, uint32_t from, uint32_t to,
                           uint32_t limit, unsigned char x, unsigned char y) {
  if (limit < 16) return FindEitherByWords(b, from, to, limit, x, y);
  for (; from < to; from += 16) {
    uint32_t skip;
    __m128i v = Load16(b, from, limit, &skip);
    uint32_t mask = (EqualMask(v, x) | EqualMask(v, y)) >> skip;
    if (mask != 0) {
      uint32_t at = from + static_cast<uint32_t>(__builtin_ctz(mask));
      return at < to ? at : to;
    }
  }
  return to;
}

// Bit i set in *mx where b[at + i] is x and in *my where it is y, for the
// bytes of [at, to) below at + 16; to <= limit.
inline void MatchMasks(const unsigned char *b, uint32_t at, uint32_t to,
                       uint32_t limit, unsigned char x, unsigned char y,
                       uint32_t *mx, uint32_t *my) {
  if (limit < 16) return MatchMasksByWords(b, at, to, limit, x, y, mx, my);
  uint32_t skip;
  __m128i v = Load16(b, at, limit, &skip);
  uint32_t keep = to - at < 16 ? (1u << (to - at)) - 1 : 0xFFFFu;
  *mx = EqualMask(v, x) >> skip & keep;
  *my = EqualMask(v, y) >> skip & keep;
}

// Offset just past the last byte of [from, to) that is not a space, or
// from. Loads stay inside [b, b + to): bytes below from are masked off.
inline uint32_t TrimSpaces(const unsigned char *b, uint32_t from, uint32_t to) {
  if (to > from && b[to - 1] != ' ') return to;  // full, or right-aligned
  while (to > from && to >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + to - 16));
    uint32_t blank = EqualMask(v, ' ');
    if (to - 16 < from) blank |= (1u << (from - (to - 16))) - 1;
    if (blank != 0xFFFFu)  // the highest clear bit is the last non-space
      return to - 16 + 32 -
             static_cast<uint32_t>(__builtin_clz(~blank & 0xFFFFu));
    if (to - 16 <= from) return from;
    to -= 16;
  }
  return TrimSpacesByWords(b, from, to);
}

#else

// Offset of the first x or y in [from, to), or to; to <= limit.
inline uint32_t FindEither(const unsigned char *b, uint32_t from, uint32_t to,
                           uint32_t limit, unsigned char x, unsigned char y) {
  return FindEitherByWords(b, from, to, limit, x, y);
}

// Bit i set in *mx where b[at + i] is x and in *my where it is y, for the
// bytes of [at, to) below at + 16; to <= limit.
inline void MatchMasks(const unsigned char *b, uint32_t at, uint32_t to,
                       uint32_t limit, unsigned char x, unsigned char y,
                       uint32_t *mx, uint32_t *my) {
  MatchMasksByWords(b, at, to, limit, x, y, mx, my);
}

// Offset just past the last byte of [from, to) that is not a space, or
// from.
inline uint32_t TrimSpaces(const unsigned char *b, uint32_t from, uint32_t to) {
  return TrimSpacesByWords(b, from, to);
}

#endif

#endif
