// The counts of a table's records and of a CSV file's rows.
#include "counts.h"

#include <string>

#include "../../csv/csv_scanner.h"
#include "values.h"

namespace cursorcat {

namespace {

// Where a CSV file's rows end: at the end of the file, before a line over
// 8191 bytes, or where a read failed (a read failing past that line ends
// only the facts).
void WriteRowsEnd(const CsvLoss &l, InfoWriter *w) {
  const char *why = l.long_line > 0           ? "long line"
                    : !l.read_error.empty()   ? "read failed"
                                              : "end of file";
  std::string text = "at the end of the file";
  if (l.long_line > 0)
    text = "before line " + std::to_string(l.long_line) + ", which is longer than " +
           std::to_string(kCSVMaxLine) + " bytes";
  else if (!l.read_error.empty())
    text = "where a read failed, after line " + std::to_string(l.file.lines);
  w->Fact("rows end", "rows_end", Worded(Text(why), text));
  // The text output already names the line in its sentence, so the bare number goes to JSON alone,
  // as None when no line was too long.
  w->Fact("", "long_line", JsonOnly(LineOr(l.long_line)));
}

}  // namespace

// Each record walked is either deleted or a row, so the first two counts add up to the third. The
// header's own count is written beside them unreconciled, so that a difference shows.
void WriteTableCounts(const DbfRecords &r, const DbfHeader &header, InfoWriter *w) {
  w->Fact("rows yielded", "rows", Number(r.rows));
  w->Fact("deleted records, no row", "deleted", Number(r.deleted));
  w->Fact("records found", "records", Number(r.records));
  w->Fact("records in the header", "header_records", Number(header.record_count));
  w->Fact("record beginning with the end byte 0x1A", "end_byte_record",
          LineOr(r.end_byte_record));
  // None keeps "no such record" apart from a count, which takes in the record that begins with the
  // byte.
  w->Fact("rows from it on", "rows_from_end_byte",
          r.end_byte_record > 0 ? Number(r.rows_from_end_byte) : None());
  // A file that ends inside its header has no record area to leave bytes in, so the value is None
  // and only the text gives the reason.
  w->Fact("bytes left over", "bytes_left",
          r.ends_in_header ? Worded(None(), "none: " + EndsInHeader(r, header))
                           : Number(r.left_over));
  w->Fact("", "ends_inside_header", JsonOnly(Flag(r.ends_in_header)));
}

void WriteCsvCounts(const CsvLoss &l, bool spooled, InfoWriter *w) {
  w->Fact("rows yielded", "rows", Number(l.rows));
  w->Fact("rows cut at " + std::to_string(kCSVMaxFields) + " fields", "cut_rows",
          Number(l.cut_lines));
  w->Fact("empty lines before the rows end, no row", "empty_lines", Number(l.empty_lines));
  WriteRowsEnd(l, w);
  w->Fact("bytes up to where the rows end", "bytes_read", Number(l.bytes_read));
  // A spooled stream is copied only as far as its rows go, so after a long line the size of its
  // rest can't be told. A spooled stream without one, or a plain file with one, still has a known
  // remainder.
  const bool known = l.read_error.empty() && !(spooled && l.long_line > 0);
  w->Fact("bytes left over", "bytes_left",
          known ? Number(l.bytes_left)
                : Worded(None(), l.read_error.empty() ? "the rest of the stream, not read"
                                                      : "not known: a read failed"));
}

}  // namespace cursorcat
