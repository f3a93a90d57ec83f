// The CSV file cursor: OpenCSVCursor and the callbacks behind it.
#ifndef VRIX_CSV_CURSOR_H
#define VRIX_CSV_CURSOR_H

#include "../host/vrix.h"

enum { kCSVInterfaceVersion = 3 };

DatabaseCursor OpenCSVCursor(FolderItem item);
int32_t CSVColumnCount(void *state);
void CSVColumnValue(void *state, int32_t column, const char **value,
                    unsigned char *type, int32_t *length);
unsigned char CSVNextRow(void *state);
void CSVCloseCursor(void *state);

#endif
