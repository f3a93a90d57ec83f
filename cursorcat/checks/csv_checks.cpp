// The CSV checks: a pass of the plug-in's own reader over a file, with the
// quoting a standard reader would follow beside it.
#include "csv_checks.h"

#include <algorithm>
#include <filesystem>

#include "../../csv/csv_scanner.h"
#include "../input/file_access.h"
#include "../input/system_message.h"
#include "csv_quoting.h"

namespace cursorcat {

namespace {

// Counts the line end of the line the reader found last. A CR whose LF a
// later read brings is counted as a CR here and moved at the end.
void CountLineEnd(const CSVReader &r, const CSVLine &line, CsvLoss *out) {
  const uint32_t after = r.input.scan;
  if (after == line.end) return;  // the end of the file
  if (after - line.end == 2) out->crlf++;
  else if (r.input.bytes[line.end] == '\n') out->lf++;
  else out->cr++;
}

// Takes the facts of one line the reader found, before its split changes
// its bytes; a row is then split as the cursor splits it, and counted cut
// when it keeps fewer fields than the line holds.
void TakeLine(CSVReader *r, const CSVLine &line, CsvQuoting *quoting,
              CSVFields *fields, CsvLoss *out) {
  const unsigned char *bytes = r->input.bytes;
  const int64_t length = line.end - line.start;
  out->bytes_read += r->input.scan - line.start;
  if (length > out->longest_line) out->longest_line = length;
  CountLineEnd(*r, line, out);
  if (line.quoted || quoting->Quoted())
    quoting->Text(bytes + line.start, bytes + line.end, '\n', r->line);
  if (r->input.scan != line.end) quoting->LineEnd(r->line);
  if (!CSVLineIsRow(line)) {
    out->empty_lines++;
    return;
  }
  out->rows++;
  const int64_t in_line =
      1 + std::count(bytes + line.start, bytes + line.end, ',');
  if (in_line > out->widest_row) out->widest_row = in_line;
  CSVSplitLine(r, line, fields);
  if (fields->count < in_line && out->cut_lines++ == 0) {
    out->first_cut_line = r->line;
    out->first_cut_fields = in_line;
  }
}

}  // namespace

bool ScanCsvLoss(const std::string &path, CsvLoss *out) {
  *out = CsvLoss{};
  CSVReader r{};
  if (!OpenRegular(path, &r.input)) return false;
  std::error_code ec;
  const auto size = static_cast<int64_t>(std::filesystem::file_size(path, ec));
  r.mask_path = ChosenMaskPath();
  CsvQuoting quoting;
  CSVFields fields;
  CSVLine line;
  CSVScanEnd why;
  while ((why = CSVFindLine(&r, &line)) == kCSVRow)
    TakeLine(&r, line, &quoting, &fields, out);
  if (why == kCSVReadFailed) out->read_error = LastSystemError();
  if (why == kCSVLineTooLong) out->long_line = r.line + 1;
  out->cr -= r.split_crlf_count;
  out->crlf += r.split_crlf_count;
  out->bytes_read += r.split_crlf_count;
  if (!ec && size > out->bytes_read) out->bytes_left = size - out->bytes_read;
  out->first_quoted_line = quoting.first_line;
  out->quoted_lines = quoting.lines;
  out->first_dropped_quote_line = quoting.first_dropped_quote_line;
  out->dropped_quote_lines = quoting.dropped_quote_lines;
  ReadBufferClose(&r.input);
  return why != kCSVReadFailed;
}

}  // namespace cursorcat
