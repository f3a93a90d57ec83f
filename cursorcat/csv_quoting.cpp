// A standard CSV reader's quoting, followed only as far as it tells where
// its fields differ from this reader's.
#include "csv_quoting.h"

#include "file_checks.h"

namespace cursorcat {

namespace {

// Whether a quote after this byte opens a field.
bool OpensField(unsigned char before) {
  return before == ',' || before == '\r' || before == '\n';
}

}  // namespace

void CsvQuoting::Mark(int64_t line) {
  if (marked_ == line) return;
  marked_ = line;
  if (lines++ == 0) first_line = line;
}

void CsvQuoting::Text(const unsigned char *p, const unsigned char *end,
                      unsigned char before, int64_t line) {
  const unsigned char *begin = p;
  while (p < end) {
    if (state_ == kOutside) {
      const unsigned char *quote = FindByte(p, end, '"');
      if (quote == end) return;
      if (OpensField(quote > begin ? quote[-1] : before)) state_ = kQuoted;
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
