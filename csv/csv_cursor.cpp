// A cursor over the rows of a CSV file. The open scans the first row ahead
// so the column count is known as soon as the cursor exists; the cursor has
// no column names.
#include "csv_cursor.h"

#include <stddef.h>
#include <stdlib.h>

#include "../host/cursor_open.h"
#include "../host/entry.h"

namespace {

const DBCursorDefinition kCursorDefinition = {
    .version = kCSVInterfaceVersion,
    .reserved = 0,
    .close = CSVCloseCursor,
    .column_count = CSVColumnCount,
    .column_name = nullptr,
    .slot3 = nullptr,
    .column_value = CSVColumnValue,
    .slot5 = nullptr,
    .next_row = CSVNextRow,
    .slots7to18 = {},
};

const MethodDefinition kMethodDefinition = {
    OpenCSVCursor, nullptr,
    "OpenCSVCursor(f As FolderItem) As DatabaseCursor", 0};

// The cursor state behind a callback's state pointer.
CSVCursorState *State(void *state) {
  return static_cast<CSVCursorState *>(state);
}

// Makes the first read, to see whether the file can be read at all, and
// scans the first row ahead; false when that read fails.
bool PrepareFile(void *state) {
  CSVCursorState *s = State(state);
  s->reader.mask_path = ChosenMaskPath();
  ReadBufferRefill(&s->reader.input);
  if (s->reader.input.failed) return false;
  s->row_available = CSVScanRow(&s->reader, &s->fields) == kCSVRow;
  s->first_row_pending = true;
  return true;
}

static_assert(offsetof(CSVCursorState, reader) == 0 &&
                  offsetof(CSVReader, input) == 0,
              "the shared open finds the read buffer first in the state");
const CursorKind kFileKind = {sizeof(CSVCursorState), PrepareFile,
                              CSVCloseCursor, &kCursorDefinition};

}  // namespace

const PluginRegistration kPluginRegistration = {
    kCSVInterfaceVersion, &kCursorDefinition, &kMethodDefinition};

// Opens the file named by the item and scans its first row; null when the
// file cannot be opened or its first read fails.
DatabaseCursor OpenCSVCursor(FolderItem item) {
  return OpenCursorOfKind(item, kFileKind);
}

// Field count of the current row; 0 when there is none: the file has no
// row, or the rows have ended.
int32_t CSVColumnCount(void *state) { return State(state)->fields.count; }

// The field's unquoted bytes; null, 0 and 0 out of range, and when there
// is no current row.
void CSVColumnValue(void *state, int32_t column, const char **value,
                    unsigned char *type, int32_t *length) {
  CSVCursorState *s = State(state);
  const char *bytes = nullptr;
  unsigned char code = 0;
  int32_t count = 0;
  if (static_cast<uint32_t>(column) < static_cast<uint32_t>(s->fields.count)) {
    bytes = reinterpret_cast<const char *>(s->reader.input.bytes) +
            s->fields.starts[column];
    count = s->fields.lengths[column];
    code = ColumnTypeText;
  }
  WriteColumnValue(bytes, code, count, value, type, length);
}

// Makes the next row current: the one scanned at open first, then one scan
// per call; once a scan finds no row the file is not read again, and the
// fields of the last row, whose bytes a later read may have moved, are
// given up.
unsigned char CSVNextRow(void *state) {
  CSVCursorState *s = State(state);
  if (!s->row_available) return 0;
  if (s->first_row_pending) {
    s->first_row_pending = false;
  } else if (CSVScanRow(&s->reader, &s->fields) != kCSVRow) {
    s->row_available = false;
    s->fields.count = 0;
    return 0;
  }
  return 1;
}

// Closes the file and releases the state.
void CSVCloseCursor(void *state) {
  ReadBufferClose(&State(state)->reader.input);
  free(state);
}
