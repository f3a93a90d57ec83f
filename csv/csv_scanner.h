// The CSV line scanner and the cursor state it shares with the cursor.
#ifndef VRIX_CSV_SCANNER_H
#define VRIX_CSV_SCANNER_H

#include "../host/read_buffer.h"
#include "../bytes/csv_classes.h"

enum {
  kCSVMaxFields = 128,  // the rest of a longer line is dropped
};

// One open CSV file.
struct CSVCursorState {
  ReadBuffer input;  // file, buffer, scan position, fill count
  int32_t field_count;  // fields of the current row; 0 before the first
  uint16_t field_starts[kCSVMaxFields];   // buffer offsets
  uint16_t field_lengths[kCSVMaxFields];  // unquoted byte counts
  bool row_available;      // result of the last scan
  bool first_row_pending;  // the open scanned the first row ahead
  MaskPath mask_path;  // how the masks are made
  // Masks of the buffered bytes, made as they arrive: bytes [0, classified)
  // have theirs. Unquoting changes bytes only inside the line just split,
  // whose masks are not looked at again.
  uint32_t classified;
  uint64_t ends[kMaskWords];  // CR and LF
  uint64_t commas[kMaskWords];
  uint64_t quotes[kMaskWords];
  // The bytes the unquoting of the quoted line last split removed, in the
  // words of that line, then (on the AVX2 path) its commas where they
  // stand once those bytes are gone; worked out from the masks alone.
  uint64_t dropped[kMaskWords];
};

// Splits the next non-empty line into fields, in place in the buffer.
// False when there is no further line, the next one exceeds 8191 bytes, or
// a read failed before the next line end.
bool CSVScanLine(CSVCursorState *s);

#endif
