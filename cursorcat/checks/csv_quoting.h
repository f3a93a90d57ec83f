// Where a CSV file was written for other quoting rules than this reader's:
// the lines on which a standard (RFC 4180) reader would keep a comma or a
// line end inside one quoted field, where this reader splits, and those on
// which it keeps a quote this reader drops; and the byte-order mark a
// standard reader takes from the file's start.
#ifndef VRIX_CSV_QUOTING_H
#define VRIX_CSV_QUOTING_H

#include <stddef.h>
#include <stdint.h>

namespace cursorcat {

// A byte-order mark at the start of a file.
struct ByteOrderMark {
  const char *encoding = nullptr;  // "UTF-8", "UTF-16 (little-endian)", ...; null: none
  int length = 0;                  // its bytes
};

// The byte-order mark the file's first bytes start with, if any.
ByteOrderMark FindByteOrderMark(const unsigned char *bytes, size_t count);

// The lines a standard reader's quoting marks: those where it keeps a
// comma or a line end inside one quoted field, and those where it keeps a
// quote this reader drops.
struct QuotingCounts {
  int64_t first_line = 0;  // 0: none
  int64_t lines = 0;
  int64_t first_dropped_quote_line = 0;  // 0: none
  int64_t dropped_quote_lines = 0;
};

// Follows a standard reader's quoting over a file's bytes, given line by
// line as this reader numbers them. A quote that opens a field (the first
// byte of a line, or after a comma) opens a quoted field; inside it "" is
// a quote and any other quote closes it. The bytes after a closing quote
// up to the next comma or line end, and a quote inside an unquoted field,
// are text, as lenient standard readers take them. A comma, CR or LF inside
// a quoted field marks its line: there the two readers' fields differ.
// "" inside quotes, a quote both read as one, marks nothing. A quote that
// is text to a standard reader, which this reader drops (or, doubled,
// keeps one of), marks its line as dropping a quote. A quote after a UTF-8
// byte-order mark opens the first field, as for a reader that skips it.
class CsvQuoting {
 public:
  // Bytes [p, end) of line `line`, none a line end; before is the byte
  // before p in the file (a line end for the file's first byte).
  void Text(const unsigned char *p, const unsigned char *end,
            unsigned char before, int64_t line);
  // The line end of line `line` (CR, LF or CR LF).
  void LineEnd(int64_t line);
  // Whether a quoted field is open, whose bytes Text must see.
  bool Quoted() const { return state_ != kOutside; }

  QuotingCounts counts;

 private:
  void Mark(int64_t line);
  void MarkDroppedQuote(int64_t line);

  enum State { kOutside, kQuoted, kQuoteInQuoted };
  State state_ = kOutside;
  int64_t marked_ = 0;
  int64_t dropped_marked_ = 0;
};

}  // namespace cursorcat

#endif
