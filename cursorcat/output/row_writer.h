// The rows as they are printed: each value decoded, checked or kept as
// bytes, in one of the row formats, buffered.
#ifndef VRIX_ROW_WRITER_H
#define VRIX_ROW_WRITER_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "../text/encoding.h"
#include "formats.h"

namespace cursorcat {

// How values become text: decoded, checked as UTF-8, or kept as bytes.
struct TextRule {
  bool decode = false;      // through decoder
  bool require_utf8 = false;  // JSON with nothing to decode from
  Decoder decoder;
  std::string encoding_name;
  std::vector<int> binary_widths;  // by column; 0 for text (see binary_columns.h)
};

// Counts and first place of data the output could not keep as it is.
struct Replacements {
  int64_t values = 0;
  int64_t first_row = 0;  // 0: the column names
  int32_t first_column = 0;
};

// Writes rows in a format, buffered.
class RowWriter {
 public:
  static constexpr size_t kFlushSize = 1 << 16;

  RowWriter(const RowFormat &format, const TextRule *rule);

  // Begins row `row` (0: the column names).
  void BeginRow(int64_t row);
  // Appends a field before the row's own, such as its row number: plain
  // text, not counted as a column.
  void Lead(const std::string &text);
  // Appends one value; false when it is not UTF-8 and must be.
  bool Field(const char *bytes, int32_t length);
  // Ends the row; false when the output cannot be written.
  bool EndRow();
  // Writes the rows ended so far; false when that fails.
  bool Flush();
  // Drops the row begun, which is not to be written.
  void DropRow() { out_.resize(row_start_); }
  // Whether a value written tells more than its text: it is decoded, with
  // bytes replaced counted, or must be UTF-8. Rows that are not printed
  // still go through Field then, so the warnings and the exit code are
  // those of the whole output.
  bool ChecksValues() const { return rule_->decode || rule_->require_utf8; }

  int64_t row() const { return row_; }
  int32_t column() const { return column_; }
  const Replacements &replaced() const { return replaced_; }

 private:
  // The width of the binary field being written, or 0 for text.
  int BinaryWidth() const;

  const RowFormat &format_;
  const TextRule *rule_;
  int64_t row_ = 0;
  int32_t column_ = 0;
  bool lead_ = false;  // a lead field begins the row
  size_t row_start_ = 0;
  std::string out_, text_;
  Replacements replaced_;
};

}  // namespace cursorcat

#endif
