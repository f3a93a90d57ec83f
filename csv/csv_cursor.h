// The CSV file cursor: OpenCSVCursor and the callbacks behind it.
#ifndef VRIX_CSV_CURSOR_H
#define VRIX_CSV_CURSOR_H

#include "../host/vrix.h"
#include "csv_scanner.h"

enum { kCSVInterfaceVersion = 3 };

// One open CSV file: the reader and the current row's fields.
struct CSVCursorState {
  CSVReader reader;  // first, so the read buffer is first too
  CSVFields fields;  // of the current row; none once the rows have ended
  bool row_available;      // the last scan found a row
  bool first_row_pending;  // the open scanned the first row ahead
};

DatabaseCursor OpenCSVCursor(FolderItem item);
int32_t CSVColumnCount(void *state);
void CSVColumnValue(void *state, int32_t column, const char **value,
                    unsigned char *type, int32_t *length);
unsigned char CSVNextRow(void *state);
void CSVCloseCursor(void *state);

#endif
