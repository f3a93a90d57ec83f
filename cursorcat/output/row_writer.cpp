// The row writer: values through the text rule into the row format.
#include "row_writer.h"

#include "sink.h"

namespace cursorcat {

RowWriter::RowWriter(const RowFormat &format, const TextRule *rule)
    : format_(format), rule_(rule) {
  out_.reserve(kFlushSize + 4096);
}

void RowWriter::BeginRow(int64_t row) {
  row_ = row;
  column_ = 0;
  lead_ = false;
  row_start_ = out_.size();
  format_.BeginRow(&out_);
}

void RowWriter::Lead(const std::string &text) {
  format_.Text(&out_, text.data(), text.size());
  lead_ = true;
}

bool RowWriter::Field(const char *bytes, int32_t length) {
  // From here column_ is the current field's number, counted from 1; a lead field takes a comma
  // after it but no number.
  if (column_++ > 0 || lead_) out_.push_back(',');
  size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  // Binary fields are never decoded: CSV keeps their bytes, JSON their hex.
  if (int width = BinaryWidth()) {
    format_.Binary(&out_, bytes, n, width);
    return true;
  }
  // Leaves the unfinished row, comma included, in the buffer; DropRow cuts it back to row_start_.
  if (rule_->require_utf8 && !IsUtf8(bytes, n)) return false;
  if (rule_->decode) {
    text_.clear();
    // The count rises only for a value with replacements, and only the first such value sets the
    // place.
    if (rule_->decoder.Append(bytes, n, &text_) > 0 && replaced_.values++ == 0) {
      replaced_.first_row = row_;
      replaced_.first_column = column_;
    }
    bytes = text_.data();
    n = text_.size();
  }
  format_.Text(&out_, bytes, n);
  return true;
}

bool RowWriter::EndRow() {
  format_.EndRow(&out_, row_start_, column_);
  // Flushing only between rows keeps row_start_ valid while a row is being built.
  return out_.size() < kFlushSize || Flush();
}

bool RowWriter::Flush() {
  bool ok = WriteOutput(out_.data(), out_.size());
  out_.clear();
  return ok;
}

int RowWriter::BinaryWidth() const {
  const std::vector<int> &widths = rule_->binary_widths;
  size_t i = static_cast<size_t>(column_ - 1);
  // Row 0 holds the column names, which are text even above a binary column.
  return row_ > 0 && i < widths.size() ? widths[i] : 0;
}

}  // namespace cursorcat
