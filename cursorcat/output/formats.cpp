// CSV quoting, JSON strings and the two row formats made of them.
#include "formats.h"

#include "../text/binary_columns.h"

namespace cursorcat {

namespace {

// The bytes that make a CSV field need quotes.
struct QuoteTable {
  // Indexed by the byte's value, so a char must be made unsigned first; a negative one would index
  // before the array.
  bool needs[256] = {};
  constexpr QuoteTable() {
    for (unsigned char c : {',', '"', '\r', '\n'}) needs[c] = true;
  }
};
constexpr QuoteTable kQuoteTable;

// CSV rows.
class CsvFormat : public RowFormat {
 public:
  void BeginRow(std::string *) const override {}
  void Text(std::string *out, const char *bytes, size_t length) const override {
    AppendCsvField(out, bytes, length);
  }
  void Binary(std::string *out, const char *bytes, size_t length, int) const override {
    AppendCsvField(out, bytes, length);
  }
  // A lead field such as a row number moves the size past start, so row 7 with one empty value is
  // written as 7 and a comma, without quotes.
  void EndRow(std::string *out, size_t start, int32_t fields) const override {
    // A row of one empty field is written "" so it does not read as no row.
    if (fields == 1 && out->size() == start) out->append("\"\"");
    out->push_back('\n');
  }
};

// JSON lines.
class JsonFormat : public RowFormat {
 public:
  void BeginRow(std::string *out) const override { out->push_back('['); }
  void Text(std::string *out, const char *bytes, size_t length) const override {
    AppendJsonString(out, bytes, length);
  }
  void Binary(std::string *out, const char *bytes, size_t length, int width) const override {
    out->push_back('"');
    AppendFieldHex(bytes, length, width, out);
    out->push_back('"');
  }
  // Needs neither start nor the count: an empty value already stands as a pair of quotes.
  void EndRow(std::string *out, size_t, int32_t) const override { out->append("]\n"); }
};

}  // namespace

// An empty value appends nothing, which CsvFormat::EndRow relies on to spot a row of one empty
// field.
void AppendCsvField(std::string *out, const char *bytes, size_t length) {
  if (length == 0) return;
  size_t plain = 0;
  while (plain < length &&
         !kQuoteTable.needs[static_cast<unsigned char>(bytes[plain])])
    plain++;
  if (plain == length) {
    out->append(bytes, length);
    return;
  }
  out->push_back('"');
  for (size_t i = 0; i < length; i++) {
    // Doubles a quote within the value: a"b becomes "a""b".
    if (bytes[i] == '"') out->push_back('"');
    out->push_back(bytes[i]);
  }
  out->push_back('"');
}

void AppendJsonString(std::string *out, const char *bytes, size_t length) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (size_t i = 0; i < length; i++) {
    // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would compare below 0x20
    // and be escaped.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F) {
      out->append("\\u00");
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

const RowFormat &CsvRows() {
  // Static, as RowWriter keeps only a reference to its format.
  static const CsvFormat format;
  return format;
}

const RowFormat &JsonRows() {
  static const JsonFormat format;
  return format;
}

}  // namespace cursorcat
