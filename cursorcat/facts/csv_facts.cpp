// The byte-order mark and the lines of a CSV file.
#include "csv_facts.h"

#include "../checks/csv_quoting.h"
#include "values.h"

namespace cursorcat {

// Writes facts from two sources: the byte-order mark from the bytes of the first read, and the
// line counts from loss.file, which also covers lines past the end of the rows. Lines can
// therefore outnumber the rows and empty lines counted elsewhere.
void WriteCsvFacts(const std::vector<unsigned char> &bytes, const CsvLoss &loss,
                   InfoWriter *w) {
  const ByteOrderMark mark = FindByteOrderMark(bytes.data(), bytes.size());
  w->Fact("byte-order mark", "byte_order_mark",
          mark.encoding ? Text(mark.encoding) : Worded(None(), "none"));
  const CsvLines &f = loss.file;
  w->Fact("lines", "lines", Number(f.lines));
  // Opens a group of named members, not a list of items, and needs the End below before the next
  // plain fact.
  w->Begin("line ends", "line_ends", false);
  w->Fact("LF", "lf", Number(f.lf));
  w->Fact("CR LF", "crlf", Number(f.crlf));
  w->Fact("CR", "cr", Number(f.cr));
  w->End();
  w->Fact("widest row, fields", "widest_row", Number(f.widest_row));
  w->Fact("longest line, bytes", "longest_line", Number(f.longest_line));
  w->Fact("lines a standard reader reads otherwise", "other_quoting_lines",
          Number(f.quoting.lines));
  // The label points back to the fact before it, so the two must stay in this order.
  w->Fact("first of them", "first_other_quoting_line", LineOr(f.quoting.first_line));
  w->Fact("lines with a quote a standard reader keeps, which rows drop",
          "dropped_quote_lines", Number(f.quoting.dropped_quote_lines));
  w->Fact("first of them", "first_dropped_quote_line",
          LineOr(f.quoting.first_dropped_quote_line));
}

}  // namespace cursorcat
