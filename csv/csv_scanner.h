// The CSV reader: the read buffer, the byte masks and the mask path of one
// open file, and the scan that finds its lines and splits them into
// fields. The cursor and cursorcat's checks both read through it.
#ifndef VRIX_CSV_SCANNER_H
#define VRIX_CSV_SCANNER_H

#include "../host/read_buffer.h"
#include "../bytes/csv_classes.h"

enum {
  kCSVMaxFields = 128,  // the rest of a longer line is dropped
  kCSVMaxLine = kReadBufferSize - 1,  // a longer line ends the rows
};

// Why a scan stopped.
enum CSVScanEnd : uint8_t {
  kCSVRow,          // at a line: a row, or an empty line where lines are asked for
  kCSVFileEnd,      // no further line: the file ended
  kCSVLineTooLong,  // the next line is longer than kCSVMaxLine bytes
  kCSVReadFailed,   // a read failed before the next line end
};

// A line found in the buffer, not yet split: bytes [start, end), without
// its line end; the reader's scan position is past the line end.
struct CSVLine {
  uint32_t start;
  uint32_t end;
  bool quoted;  // holds a quote, so its split unquotes
};

// Empty lines give no row.
inline bool CSVLineIsRow(const CSVLine &line) { return line.end > line.start; }

// The fields of one row, in place in the reader's buffer.
struct CSVFields {
  int32_t count;                    // 0 while there is no row
  uint16_t starts[kCSVMaxFields];   // buffer offsets
  uint16_t lengths[kCSVMaxFields];  // unquoted byte counts
};

// One open CSV file.
struct CSVReader {
  ReadBuffer input;  // file, buffer, scan position, fill count
  MaskPath mask_path;  // how the masks are made
  // The number of the line found last, from 1: a line end is CR, LF or
  // CR LF, also when a read comes between the two.
  int64_t line;
  // The buffer's last byte was a line-ending CR when the scan came to the
  // end of the buffered bytes, so an LF first in the next read ends no line.
  bool cr_at_fill_end;
  int64_t split_crlf_count;  // CR LF line ends a read came between
  // Masks of the buffered bytes, made as they arrive and moved with them
  // at a compaction: bytes [0, classified) have theirs. Unquoting changes
  // bytes only inside the line just split, whose masks are not looked at
  // again, and which no compaction keeps.
  uint32_t classified;
  uint64_t ends[kMaskWords];  // CR and LF
  uint64_t commas[kMaskWords];
  uint64_t quotes[kMaskWords];
  // The bytes the unquoting of the quoted line last split removed, in the
  // words of that line, then (on the AVX2 path) its commas where they
  // stand once those bytes are gone; worked out from the masks alone.
  uint64_t dropped[kMaskWords];
};

// The next two are the row scan's steps as separate calls, for cursorcat's
// checks; csv_lines.cpp defines them, which the plug-in does not link.

// Finds the next line, empty or not, and counts it in r->line; kCSVRow
// with *line set, or why there is none.
CSVScanEnd CSVFindLine(CSVReader *r, CSVLine *line);

// Splits a line CSVFindLine just found that is a row into at most
// kCSVMaxFields fields, unquoting them in place in the buffer.
void CSVSplitLine(CSVReader *r, const CSVLine &line, CSVFields *fields);

// Finds the next row and splits it into *fields; kCSVRow, or why there is
// no further row (fields then unchanged).
CSVScanEnd CSVScanRow(CSVReader *r, CSVFields *fields);

#endif
