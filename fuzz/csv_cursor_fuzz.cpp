// Opens each input as a CSV file through csvcursor.so, as the host does,
// steps through every row and reads every value byte by byte inside the
// cursor's buffer. Checks what a user relies on: one row per non-empty line
// in file order, up to the first line over 8191 bytes; one value per field
// of the line, at most 128, each made of that field's bytes; values of type
// 5; the first row available from the open; no row after the end; nothing
// left behind at close.
#include <limits.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "../csv/csv_cursor.h"
#include "fuzz_support.h"

using fuzzsupport::CheckBuffer;
using fuzzsupport::CheckValue;
using fuzzsupport::Current;
using fuzzsupport::Holdings;

namespace {

enum { kMaxLine = 8191 };

using Row = std::vector<std::string>;

// Requests a value, all three out arguments given.
void Value(inprocess::Cursor &cursor, int32_t column, const char **bytes,
           unsigned char *type, int32_t *length) {
  *bytes = reinterpret_cast<const char *>(1);
  *type = 0xFF;
  *length = -7;
  cursor.Definition().column_value(cursor.State(), column, bytes, type, length);
}

// Checks every value of the current row and returns them.
Row CheckRow(inprocess::Cursor &cursor) {
  auto *s = static_cast<CSVCursorState *>(cursor.State());
  const int32_t n = cursor.ColumnCount();
  FUZZ_CHECK(n >= 1 && n <= kCSVMaxFields, "a row of 0 or over 128 fields");
  Row row;
  int64_t total = 0;
  for (int32_t i = 0; i < n; i++) {
    const char *bytes;
    unsigned char type;
    int32_t length;
    Value(cursor, i, &bytes, &type, &length);
    FUZZ_CHECK(type == ColumnTypeText, "a type code other than 5");
    FUZZ_CHECK(length >= 0 && length <= kMaxLine, "a value over 8191 bytes");
    CheckValue(s->reader.input, bytes, length);
    FUZZ_CHECK(memchr(bytes, '\r', length) == nullptr &&
                   memchr(bytes, '\n', length) == nullptr &&
                   memchr(bytes, ',', length) == nullptr,
               "a value holding a line end or a comma");
    total += length;
    row.emplace_back(bytes, length);
  }
  FUZZ_CHECK(total + n - 1 <= kMaxLine, "a row longer than a line");
  for (int32_t column : {-1, n, INT_MIN, INT_MAX}) {
    const char *bytes;
    unsigned char type;
    int32_t length;
    Value(cursor, column, &bytes, &type, &length);
    FUZZ_CHECK(bytes == nullptr && type == 0 && length == 0,
               "a value out of range");
  }
  auto value = cursor.Definition().column_value;
  const char *bytes = nullptr;
  unsigned char type = 0;
  int32_t length = -1;
  value(s, 0, nullptr, nullptr, nullptr);
  value(s, 0, &bytes, nullptr, nullptr);
  value(s, 0, nullptr, &type, nullptr);
  value(s, 0, nullptr, nullptr, &length);
  FUZZ_CHECK(type == ColumnTypeText && length == static_cast<int32_t>(row[0].size()) &&
                 memcmp(bytes, row[0].data(), length) == 0,
             "a value differs when asked one argument at a time");
  return row;
}

// The non-empty lines of the input, in order, up to the first that is too
// long: the runs of bytes between CR and LF bytes. How CR LF pairs fall
// across reads changes only the empty lines between them.
std::vector<std::string_view> Lines(const uint8_t *data, size_t size) {
  std::vector<std::string_view> lines;
  const char *text = reinterpret_cast<const char *>(data);
  for (size_t i = 0; i < size;) {
    size_t end = i;
    while (end < size && text[end] != '\r' && text[end] != '\n') end++;
    if (end - i > kMaxLine) break;
    if (end > i) lines.emplace_back(text + i, end - i);
    i = end + 1;
  }
  return lines;
}

// The bytes without their double quotes.
std::string Unquoted(std::string_view bytes) {
  std::string out;
  for (char c : bytes)
    if (c != '"') out += c;
  return out;
}

// Checks that the row is the line cut at its commas, each field holding the
// line's bytes between them less quotes (how quotes pair up is left to the
// scanner's own differential test).
void CheckRowIsLine(const Row &row, std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const size_t kept = std::min<size_t>(fields.size(), kCSVMaxFields);
  FUZZ_CHECK(row.size() == kept, "not one value per field");
  for (size_t i = 0; i < kept; i++)
    FUZZ_CHECK(Unquoted(row[i]) == Unquoted(fields[i]),
               "a value that is not its field's bytes");
}

// Steps through every row, then checks that the cursor stays at the end.
void Walk(inprocess::Cursor &cursor, const uint8_t *data, size_t size) {
  auto *s = static_cast<CSVCursorState *>(cursor.State());
  auto next = cursor.Definition().next_row;
  const std::vector<std::string_view> lines = Lines(data, size);
  CheckBuffer(s->reader.input);
  // The open scanned the first row; it is readable before the first step.
  const int32_t first_count = cursor.ColumnCount();
  Row first;
  if (first_count > 0) first = CheckRow(cursor);
  size_t rows = 0;
  for (;;) {
    unsigned char more = next(s);
    CheckBuffer(s->reader.input);
    FUZZ_CHECK(more == 0 || more == 1, "a next-row result other than 0 or 1");
    if (!more) break;
    FUZZ_CHECK(rows < lines.size(), "a row the file does not hold");
    Row row = CheckRow(cursor);
    CheckRowIsLine(row, lines[rows]);
    if (rows == 0)
      FUZZ_CHECK(row == first, "the first step moved past the first row");
    rows++;
  }
  if (rows == 0)
    FUZZ_CHECK(first_count == 0, "a column count without a row");
  FUZZ_CHECK(rows == lines.size(), "rows missing");
  for (int i = 0; i < 2; i++)
    FUZZ_CHECK(next(s) == 0, "a row after the cursor said there are none");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzsupport::LoadedPlugin("csvcursor");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  inprocess::Plugin &plugin = fuzzsupport::LoadedPlugin("csvcursor");
  std::string path = fuzzsupport::WriteInput(data, size);
  const Holdings before = Current();
  DatabaseCursor handle = plugin.Open(path);
  // Any file that can be read opens, an empty one included.
  FUZZ_CHECK(handle != nullptr, "a readable file refused");
  {
    inprocess::Cursor cursor(handle);
    auto *s = static_cast<CSVCursorState *>(cursor.State());
    s->reader.mask_path = fuzzsupport::PathFor(s->reader.mask_path);
    Walk(cursor, data, size);
  }
  FUZZ_CHECK(Current() == before,
             "a string, cursor, file or host error left behind");
  return 0;
}
