// The CSV checks: a pass of the plug-in's own reader over a file, with the
// quoting a standard reader would follow beside it, and the lines past the
// end of the rows read as plain bytes.
#include "csv_checks.h"

#include <algorithm>
#include <filesystem>

#include "../../csv/csv_scanner.h"
#include "../input/file_access.h"
#include "../input/system_message.h"

namespace cursorcat {

namespace {

// Counts the line end of the line the reader found last. A CR whose LF a
// later read brings is counted as a CR here and moved at the end.
void CountLineEnd(const CSVReader &r, const CSVLine &line, CsvLines *out) {
  const uint32_t after = r.input.scan;
  if (after == line.end) return;  // the end of the file
  if (after - line.end == 2) out->crlf++;
  else if (r.input.bytes[line.end] == '\n') out->lf++;
  else out->cr++;
}

// Counts a line of length bytes (without its end) and fields fields, or
// none when it is empty, in the widest and the longest.
void CountLine(int64_t length, int64_t fields, CsvLines *out) {
  out->longest_line = std::max(out->longest_line, length);
  out->widest_row = std::max(out->widest_row, fields);
}

// Takes the facts of one line the reader found, before its split changes
// its bytes; a row is then split as the cursor splits it, and counted cut
// when it keeps fewer fields than the line holds.
void TakeLine(CSVReader *r, const CSVLine &line, CsvQuoting *quoting,
              CSVFields *fields, CsvLoss *out) {
  const unsigned char *bytes = r->input.bytes;
  out->bytes_read += r->input.scan - line.start;
  CountLineEnd(*r, line, &out->file);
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
  CountLine(line.end - line.start, in_line, &out->file);
  CSVSplitLine(r, line, fields);
  if (fields->count < in_line && out->cut_lines++ == 0) {
    out->first_cut_line = r->line;
    out->first_cut_fields = in_line;
  }
}

// The lines from the one that ended the rows on, given as the bytes come:
// a line ends at a CR, an LF or a CR LF, also when a read comes between
// the two, as the reader numbers them.
class LinesPastRows {
 public:
  LinesPastRows(int64_t line, CsvQuoting *quoting, CsvLines *out)
      : line_(line), quoting_(quoting), out_(out) {}

  // The next bytes of the file.
  void Take(const unsigned char *p, const unsigned char *end) {
    while (p < end) {
      if (cr_) {  // the line before ended at a CR: an LF now makes it CR LF
        cr_ = false;
        if (*p == '\n') {
          out_->crlf++;
          p++;
          continue;
        }
        out_->cr++;
      }
      const unsigned char *stop =
          std::find_if(p, end, [](unsigned char c) { return c == '\r' || c == '\n'; });
      if (stop > p) {
        length_ += stop - p;
        commas_ += std::count(p, stop, ',');
        quoting_->Text(p, stop, before_, line_);
        before_ = stop[-1];
      }
      if (stop == end) return;
      EndLine();
      if (*stop == '\n') out_->lf++;
      else cr_ = true;
      before_ = *stop;
      p = stop + 1;
    }
  }
  // At the end of the file: the last line needs no line end.
  void Finish() {
    if (cr_) out_->cr++;
    if (length_ > 0) CountLineFacts();
  }

 private:
  void CountLineFacts() {
    out_->lines++;
    if (length_ > 0) CountLine(length_, commas_ + 1, out_);
  }
  void EndLine() {
    CountLineFacts();
    quoting_->LineEnd(line_);
    line_++;
    length_ = commas_ = 0;
  }

  int64_t line_;          // the number of the line the bytes are in
  int64_t length_ = 0;    // its bytes so far
  int64_t commas_ = 0;
  bool cr_ = false;       // the last byte taken was a CR
  unsigned char before_ = '\n';  // the byte before the next ones
  CsvQuoting *quoting_;
  CsvLines *out_;
};

// Reads on from the line over 8191 bytes that ended the rows, which fills
// the reader's buffer, to the end of the file; false when a read failed.
// The reader is not used again: its masks no longer match its bytes.
bool ReadPastRows(CSVReader *r, CsvQuoting *quoting, CsvLines *out) {
  LinesPastRows lines(r->line + 1, quoting, out);
  ReadBuffer *in = &r->input;
  do {
    lines.Take(in->bytes + in->scan, in->bytes + in->fill);
    in->scan = in->fill;
    ReadBufferCompact(in);
  } while (ReadBufferRefill(in) > 0);
  lines.Finish();
  return !in->failed;
}

}  // namespace

bool ScanCsvLoss(const std::string &path, bool past_rows, CsvLoss *out) {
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
  out->file.lines = r.line;
  out->file.cr -= r.split_crlf_count;
  out->file.crlf += r.split_crlf_count;
  out->bytes_read += r.split_crlf_count;
  if (!ec && size > out->bytes_read) out->bytes_left = size - out->bytes_read;
  out->quoting = quoting.counts;
  bool read = why != kCSVReadFailed;
  if (why == kCSVLineTooLong) {
    out->long_line = r.line + 1;
    if (past_rows) read = ReadPastRows(&r, &quoting, &out->file);
  }
  if (!read) out->read_error = LastSystemError();
  out->file.quoting = quoting.counts;
  ReadBufferClose(&r.input);
  return read;
}

}  // namespace cursorcat
