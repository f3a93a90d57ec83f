// The dBase table cursor: OpenDBFCursor and the callbacks behind it.
#ifndef VRIX_DBF_CURSOR_H
#define VRIX_DBF_CURSOR_H

#include "../host/read_buffer.h"
#include "../bytes/non_blank.h"
#include "../host/vrix.h"
#include "dbf_layout.h"

enum {
  kDBFInterfaceVersion = 4,
};

// Where a column's field lies in a record: all a value needs. A field of
// width 0 ends on the byte before it, which the flag byte guarantees there
// is.
struct DBFColumn {
  uint16_t offset;  // of the field's first byte inside a record
  uint16_t last;    // of its last byte: offset + width - 1
};

// One open table.
struct DBFCursorState {
  ReadBuffer input;          // file, buffer, scan position, fill count
  int32_t current_record;    // buffer offset of the current record; -1: none
  int16_t record_length;     // bytes per record, deletion flag included
  int32_t column_count;
  HostString *column_names;  // one reference each, owned by the state
  DBFColumn *columns;        // one per column
  MaskPath mask_path;        // how the non-blank masks are made
  // Non-blank bytes of the current record's 64-byte blocks, made when a
  // value first needs them: bit i of mask word k stands for record byte
  // 64k + i. Bit k of the made bits marks block k made since the record
  // became current; none is set while no record is.
  MaskPart made[kMaskWords / (8 * sizeof(MaskPart))];
  uint64_t non_blank[kMaskWords];
};

DatabaseCursor OpenDBFCursor(FolderItem item);
int32_t DBFColumnCount(void *state);
HostString DBFColumnName(void *state, int32_t column);
void DBFColumnValue(void *state, int32_t column, const char **value,
                    unsigned char *type, int32_t *length);
unsigned char DBFNextRow(void *state);
void DBFCloseCursor(void *state);

#endif
