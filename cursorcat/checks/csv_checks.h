// What a pass of the plug-in's own CSV reader over a file finds out.
#ifndef VRIX_CSV_CHECKS_H
#define VRIX_CSV_CHECKS_H

#include <stdint.h>

#include <string>

#include "csv_quoting.h"

namespace cursorcat {

// The facts of a file's lines: how many, their ends of each kind, the
// widest and the longest, and where a standard reader's quoting differs.
struct CsvLines {
  int64_t lines = 0;                 // empty ones included; a last line needs no end
  int64_t lf = 0, crlf = 0, cr = 0;  // line ends of each kind
  int64_t widest_row = 0;    // most fields in a line that is not empty, before the cut at 128
  int64_t longest_line = 0;  // most bytes in a line, without its end
  QuotingCounts quoting;
};

// What a pass of the plug-in's own CSV reader over a file finds: the rows
// it gives, where the reading rules drop data, and the file's lines. The
// rows end at the end of the file, at the first line over 8191 bytes, or
// at a failed read. Line numbers count every line end (CR, LF or CR LF)
// from 1, as the reader does.
struct CsvLoss {
  int64_t rows = 0;            // rows the cursor yields
  int64_t empty_lines = 0;     // lines before the rows end that give no row
  int64_t long_line = 0;       // 0: none
  int64_t first_cut_line = 0;  // 0: none
  int64_t first_cut_fields = 0;
  int64_t cut_lines = 0;
  // Where the lines of the rows were written for other quoting rules, and
  // where a quote a standard reader keeps is dropped (see csv_quoting.h).
  QuotingCounts quoting;
  // The lines the pass read: those of the rows, or every line of the file
  // when the pass goes past the rows.
  CsvLines file;
  int64_t bytes_read = 0;  // bytes up to where the rows end
  int64_t bytes_left = 0;  // bytes of the file after them
  std::string read_error;  // why a read failed, when one did
};

// Scans a regular file for CsvLoss, past the end of the rows to the end of
// the file when past_rows is set; false when it cannot be read again.
bool ScanCsvLoss(const std::string &path, bool past_rows, CsvLoss *out);

}  // namespace cursorcat

#endif
