// What a pass of the plug-in's own CSV reader over a file finds out.
#ifndef VRIX_CSV_CHECKS_H
#define VRIX_CSV_CHECKS_H

#include <stdint.h>

#include <string>

namespace cursorcat {

// What a pass of the plug-in's own CSV reader over a file finds: the rows
// it gives, where the reading rules drop data, and the file's line ends.
// The pass ends where the rows end: at the end of the file, at the first
// line over 8191 bytes, or at a failed read. Line numbers count every line
// end (CR, LF or CR LF) from 1, as the reader does.
// Also the lines before the long one where the file was written for other
// quoting rules, and those where a quote a standard reader keeps is dropped
// (see csv_quoting.h).
struct CsvLoss {
  int64_t rows = 0;            // rows the cursor yields
  int64_t empty_lines = 0;     // lines that give no row
  int64_t long_line = 0;       // 0: none
  int64_t first_cut_line = 0;  // 0: none
  int64_t first_cut_fields = 0;
  int64_t cut_lines = 0;
  int64_t first_quoted_line = 0;  // 0: none
  int64_t quoted_lines = 0;
  int64_t first_dropped_quote_line = 0;  // 0: none
  int64_t dropped_quote_lines = 0;
  int64_t lf = 0, crlf = 0, cr = 0;  // line ends of each kind
  int64_t widest_row = 0;    // most fields in a line that gives a row
  int64_t longest_line = 0;  // most bytes in a line read, without its end
  int64_t bytes_read = 0;    // bytes up to where the rows end
  int64_t bytes_left = 0;    // bytes of the file after them
  std::string read_error;  // why a read failed, when one did
};

// Scans a regular file for CsvLoss; false when it cannot be read again.
bool ScanCsvLoss(const std::string &path, CsvLoss *out);

}  // namespace cursorcat

#endif
