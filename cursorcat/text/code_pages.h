// The conversion tables of the character sets cursorcat decodes from, and
// the names it accepts for each; code_pages.cpp is generated from Python's
// codecs by make_code_pages.py, so every target decodes alike.
#ifndef VRIX_CODE_PAGES_H
#define VRIX_CODE_PAGES_H

#include <stddef.h>
#include <stdint.h>

namespace cursorcat {

// The code point of a byte or pair that stands for no character.
enum { kUndefinedCodePoint = 0xFFFF };

// The pairs a lead byte starts: trail bytes first..last, whose code points
// are pairs[offset + trail - first]. first > last: the byte leads none.
struct TrailRange {
  uint8_t first, last;
  uint16_t offset;
};

// One character set.
struct CodePageTable {
  int number;                // Windows code page number
  const char *name;          // as messages show it
  const char *const *names;  // the lower-case names it is taken by; ends with nullptr
  const uint16_t *bytes;     // code point of each byte alone; null for UTF-8
  const TrailRange *trails;  // by lead byte, for double-byte sets; else null
  const uint16_t *pairs;
};

// UTF-8 first, then every table.
extern const CodePageTable kCodePageTables[];
extern const size_t kCodePageTableCount;

}  // namespace cursorcat

#endif
