// Where a CSV file's rows end, followed as its bytes arrive, for one who
// keeps a stream's bytes for the CSV reader (cursorcat's spool): the
// reader's line ends, its longest line and its rule that a line a failed
// read cuts is no row. Inline, and included by cursorcat alone.
#ifndef VRIX_CSV_STREAM_H
#define VRIX_CSV_STREAM_H

#include <stddef.h>
#include <stdint.h>

#include "csv_scanner.h"

// How far the bytes taken so far reach.
struct CSVRowsEnd {
  int64_t bytes = 0;        // taken so far
  int64_t whole_lines = 0;  // of them, up to and with the last line end
  int64_t line_length = 0;  // after it
};

// Whether the byte ends a line: CR, LF, or as the first of CR LF.
inline bool CSVIsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// Takes the next count bytes of the file; how many of them the rows can
// reach: all, or those up to and with the byte that makes a line longer
// than kCSVMaxLine, which ends the rows.
inline size_t CSVTakeBytes(CSVRowsEnd *e, const unsigned char *bytes, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (CSVIsLineEnd(bytes[i])) {
      e->line_length = 0;
      e->whole_lines = e->bytes + static_cast<int64_t>(i) + 1;
    } else if (++e->line_length > kCSVMaxLine) {
      e->bytes += static_cast<int64_t>(i) + 1;
      return i + 1;
    }
  }
  e->bytes += static_cast<int64_t>(count);
  return count;
}

// Whether a line too long has ended the rows within the bytes taken.
inline bool CSVRowsEnded(const CSVRowsEnd &e) { return e.line_length > kCSVMaxLine; }

// The bytes that give rows when a read fails after those taken: a line a
// failed read cuts is no row, so the whole lines before it.
inline int64_t CSVBytesBeforeFailedRead(const CSVRowsEnd &e) { return e.whole_lines; }

#endif
