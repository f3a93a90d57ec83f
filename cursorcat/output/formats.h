// The two row formats: CSV with standard quoting, and JSON lines, one
// array of strings a row.
#ifndef VRIX_FORMATS_H
#define VRIX_FORMATS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace cursorcat {

// Appends one value as a CSV field, quoted when it must be.
void AppendCsvField(std::string *out, const char *bytes, size_t length);

// Appends UTF-8 text as a JSON string.
void AppendJsonString(std::string *out, const char *bytes, size_t length);

// How a row's fields are written; the fields are separated by commas in
// both formats.
class RowFormat {
 public:
  virtual ~RowFormat() = default;
  virtual void BeginRow(std::string *out) const = 0;
  // A value as text.
  virtual void Text(std::string *out, const char *bytes, size_t length) const = 0;
  // A binary field of width bytes, length of them given (the cursor drops
  // the trailing spaces).
  virtual void Binary(std::string *out, const char *bytes, size_t length, int width) const = 0;
  // Ends the row begun at start, which has fields fields.
  virtual void EndRow(std::string *out, size_t start, int32_t fields) const = 0;
};

// CSV: binary fields keep their bytes; a row of one empty field is "".
const RowFormat &CsvRows();

// JSON lines: binary fields as hex.
const RowFormat &JsonRows();

}  // namespace cursorcat

#endif
