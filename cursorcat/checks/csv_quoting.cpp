// A standard CSV reader's quoting, followed only as far as it tells where
// its fields differ from this reader's.
#include "csv_quoting.h"

#include <string.h>

#include <algorithm>

namespace cursorcat {

namespace {

// Whether a quote after this byte opens a field.
bool OpensField(unsigned char before) {
  return before == ',' || before == '\r' || before == '\n';
}

// Whether [begin, quote) is a UTF-8 byte-order mark at the file's start:
// line 1, whose first bytes a line end (the file's start) comes before.
bool AfterFileMark(const unsigned char *begin, const unsigned char *quote,
                   unsigned char before, int64_t line) {
  return line == 1 && before == '\n' && quote - begin == 3 &&
         FindByteOrderMark(begin, 3).length == 3;
}

// The first byte c in [p, end), or end.
const unsigned char *FindByte(const unsigned char *p, const unsigned char *end, int c) {
  const void *at = memchr(p, c, static_cast<size_t>(end - p));
  return at ? static_cast<const unsigned char *>(at) : end;
}

}  // namespace

ByteOrderMark FindByteOrderMark(const unsigned char *bytes, size_t count) {
  // UTF-32 first: its little-endian mark starts as UTF-16's does.
  static const struct {
    const char *encoding;
    unsigned char bytes[4];
    int length;
  } kMarks[] = {
      {"UTF-32 (little-endian)", {0xFF, 0xFE, 0x00, 0x00}, 4},
      {"UTF-32 (big-endian)", {0x00, 0x00, 0xFE, 0xFF}, 4},
      {"UTF-8", {0xEF, 0xBB, 0xBF}, 3},
      {"UTF-16 (little-endian)", {0xFF, 0xFE}, 2},
      {"UTF-16 (big-endian)", {0xFE, 0xFF}, 2},
  };
  for (const auto &mark : kMarks) {
    size_t n = static_cast<size_t>(mark.length);
    if (count >= n && std::equal(mark.bytes, mark.bytes + n, bytes))
      return {mark.encoding, mark.length};
  }
  return {};
}

void CsvQuoting::MarkDroppedQuote(int64_t line) {
  if (dropped_marked_ == line) return;
  dropped_marked_ = line;
  if (counts.dropped_quote_lines++ == 0) counts.first_dropped_quote_line = line;
}

void CsvQuoting::Mark(int64_t line) {
  if (marked_ == line) return;
  marked_ = line;
  if (counts.lines++ == 0) counts.first_line = line;
}

void CsvQuoting::Text(const unsigned char *p, const unsigned char *end,
                      unsigned char before, int64_t line) {
  const unsigned char *begin = p;
  while (p < end) {
    if (state_ == kOutside) {
      const unsigned char *quote = FindByte(p, end, '"');
      if (quote == end) return;
      if (OpensField(quote > begin ? quote[-1] : before) ||
          AfterFileMark(begin, quote, before, line))
        state_ = kQuoted;
      else
        MarkDroppedQuote(line);
      p = quote + 1;
    } else if (state_ == kQuoted) {
      const unsigned char *quote = FindByte(p, end, '"');
      if (FindByte(p, quote, ',') < quote) Mark(line);
      if (quote == end) return;
      state_ = kQuoteInQuoted;
      p = quote + 1;
    } else {  // after a quote inside quotes: "" or the field's end
      state_ = *p == '"' ? kQuoted : kOutside;
      if (state_ == kQuoted) p++;
    }
  }
}

void CsvQuoting::LineEnd(int64_t line) {
  if (state_ == kQuoted) Mark(line);
  else state_ = kOutside;
}

}  // namespace cursorcat
