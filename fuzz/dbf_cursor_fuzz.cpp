// Opens each input as a dBase table through dbfcursor.so, as the host does,
// and checks the cursor against what the bytes say the table holds: whether
// it opens at all, its column names, and every value of every live record.
// Every value is read byte by byte inside the cursor's buffer, and the
// strings, cursor objects and file descriptors the open took must all be
// given back at close.
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "../dbf/dbf_cursor.h"
#include "fuzz_support.h"

using fuzzsupport::CheckBuffer;
using fuzzsupport::CheckValue;
using fuzzsupport::Current;
using fuzzsupport::Holdings;

namespace {

enum { kFirstRead = 8192, kHeader = 32, kDescriptor = 32 };

struct Column {
  std::string name;
  uint32_t offset;
  uint32_t width;
};

// The table as the file's bytes describe it: whether the cursor should open,
// and if so its columns and the file offsets of its live records.
struct Table {
  bool opens = false;
  int32_t record_length = 0;
  std::vector<Column> columns;
  std::vector<size_t> records;
};

int16_t Int16At(const uint8_t *p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// Reads the header and the descriptors the way the cursor must: from the
// first read only, ending the walk at a 0x0D or at the header length, and
// refusing a catalogue that runs past the first read.
Table Expect(const uint8_t *data, size_t size) {
  Table t;
  const size_t first = size < kFirstRead ? size : kFirstRead;
  if (first < kHeader) return t;
  const int32_t header_length = Int16At(data + 8);
  t.record_length = Int16At(data + 10);
  if (header_length < kHeader || t.record_length <= 0 ||
      t.record_length > kDBFMaxRecordLength)
    return t;
  uint32_t offset = 1;
  for (size_t p = kHeader;; p += kDescriptor) {
    if (p < first && data[p] == 0x0D) break;
    if (p + kDescriptor > static_cast<size_t>(header_length)) break;
    if (p + kDescriptor > first) return t;
    const char *name = reinterpret_cast<const char *>(data + p);
    Column c{std::string(name, strnlen(name, 11)), offset, data[p + 16]};
    offset += c.width;
    if (offset > static_cast<uint32_t>(t.record_length)) return t;
    t.columns.push_back(c);
  }
  for (size_t r = header_length; r + t.record_length <= size;
       r += t.record_length)
    if (data[r] != '*') t.records.push_back(r);
  t.opens = true;
  return t;
}

// Requests a value, all three out arguments given.
void Value(inprocess::Cursor &cursor, int32_t column, const char **bytes,
           unsigned char *type, int32_t *length) {
  *bytes = reinterpret_cast<const char *>(1);
  *type = 0xFF;
  *length = -7;
  cursor.Definition().column_value(cursor.State(), column, bytes, type, length);
}

// A request that must answer null, 0 and 0: out of range, or no record.
void ExpectNoValue(inprocess::Cursor &cursor, int32_t column) {
  const char *bytes;
  unsigned char type;
  int32_t length;
  Value(cursor, column, &bytes, &type, &length);
  FUZZ_CHECK(bytes == nullptr && type == 0 && length == 0,
             "a value where there is none");
}

// Asks every name, and a few out of range; each name carries one reference
// for the caller, given back here.
void CheckNames(inprocess::Cursor &cursor, const Table &t) {
  inprocess::Host &host = inprocess::Host::Get();
  const int32_t n = static_cast<int32_t>(t.columns.size());
  for (int32_t i = 0; i < n; i++) {
    HostString name = cursor.ColumnNameHandle(i);
    FUZZ_CHECK(name != nullptr, "a column without a name");
    FUZZ_CHECK(host.Text(name) == t.columns[i].name, "a wrong column name");
    FUZZ_CHECK(host.References(name) == 2, "a name without its reference");
    host.Unlock(name);
  }
  size_t strings = host.LiveStrings();
  for (int32_t column : {-1, n, n + 1, INT_MIN, INT_MAX})
    FUZZ_CHECK(cursor.ColumnNameHandle(column) == nullptr,
               "a name out of range");
  FUZZ_CHECK(host.LiveStrings() == strings, "a name request made a string");
}

// Checks the values of the current record against the record's bytes in
// the file, every one or only column `only` when it is not -1, and the
// out-of-range and null-argument requests.
void CheckRow(inprocess::Cursor &cursor, const Table &t, const uint8_t *record,
              int32_t only) {
  auto *s = static_cast<DBFCursorState *>(cursor.State());
  const int32_t n = static_cast<int32_t>(t.columns.size());
  FUZZ_CHECK(cursor.ColumnCount() == n, "the column count changed");
  FUZZ_CHECK(s->current_record >= 0 &&
                 static_cast<uint32_t>(s->current_record) + t.record_length <=
                     s->input.fill,
             "the current record is not inside the buffered bytes");
  for (int32_t i = 0; i < n; i++) {
    if (only >= 0 && i != only) continue;
    const Column &c = t.columns[i];
    const char *bytes;
    unsigned char type;
    int32_t length;
    Value(cursor, i, &bytes, &type, &length);
    FUZZ_CHECK(type == ColumnTypeText, "a type code other than 5");
    FUZZ_CHECK(length >= 0 && static_cast<uint32_t>(length) <= c.width,
               "a value longer than its column");
    CheckValue(s->input, bytes, length);
    uint32_t trimmed = c.width;
    while (trimmed > 0 && record[c.offset + trimmed - 1] == ' ') trimmed--;
    FUZZ_CHECK(static_cast<uint32_t>(length) == trimmed &&
                   memcmp(bytes, record + c.offset, trimmed) == 0,
               "a value that is not the record's bytes");
  }
  for (int32_t column : {-1, n, INT_MIN, INT_MAX}) ExpectNoValue(cursor, column);
  if (n > 0) {
    const char *bytes = nullptr;
    int32_t length = -1;
    unsigned char type = 0;
    auto value = cursor.Definition().column_value;
    value(s, 0, nullptr, nullptr, nullptr);
    value(s, 0, &bytes, nullptr, nullptr);
    value(s, 0, nullptr, &type, nullptr);
    value(s, 0, nullptr, nullptr, &length);
    FUZZ_CHECK(bytes != nullptr && type == ColumnTypeText &&
                   length >= 0 && static_cast<uint32_t>(length) <= t.columns[0].width,
               "a value differs when asked one argument at a time");
  }
}

// Steps through every row, then checks that the cursor stays at the end.
// One row in four has only one of its values asked for, so the cursor
// trims the next row's values one at a time, and the others all at once.
void Walk(inprocess::Cursor &cursor, const Table &t, const uint8_t *data) {
  auto *s = static_cast<DBFCursorState *>(cursor.State());
  auto next = cursor.Definition().next_row;
  CheckBuffer(s->input);
  CheckNames(cursor, t);
  ExpectNoValue(cursor, 0);  // no record is current yet
  size_t rows = 0;
  for (;;) {
    unsigned char more = next(s);
    CheckBuffer(s->input);
    FUZZ_CHECK(more == 0 || more == 1, "a next-row result other than 0 or 1");
    if (!more) break;
    FUZZ_CHECK(rows < t.records.size(), "a row the file does not hold");
    const int32_t n = static_cast<int32_t>(t.columns.size());
    const int32_t only =
        rows % 4 == 3 && n > 0 ? static_cast<int32_t>(rows % n) : -1;
    CheckRow(cursor, t, data + t.records[rows], only);
    rows++;
  }
  FUZZ_CHECK(rows == t.records.size(), "rows missing");
  for (int i = 0; i < 2; i++)
    FUZZ_CHECK(next(s) == 0, "a row after the cursor said there are none");
  ExpectNoValue(cursor, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzsupport::LoadedPlugin("dbfcursor");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  inprocess::Plugin &plugin = fuzzsupport::LoadedPlugin("dbfcursor");
  std::string path = fuzzsupport::WriteInput(data, size);
  const Holdings before = Current();
  const Table expected = Expect(data, size);
  DatabaseCursor handle = plugin.Open(path);
  FUZZ_CHECK((handle != nullptr) == expected.opens,
             expected.opens ? "a table refused" : "damage accepted");
  if (handle) {
    inprocess::Cursor cursor(handle);
    auto *s = static_cast<DBFCursorState *>(cursor.State());
    s->mask_path = fuzzsupport::PathFor(s->mask_path);
    FUZZ_CHECK(inprocess::Host::Get().LiveStrings() ==
                   before.strings + expected.columns.size(),
               "not one string per column name");
    Walk(cursor, expected, data);
  }
  FUZZ_CHECK(Current() == before,
             "a string, cursor, file or host error left behind");
  return 0;
}
