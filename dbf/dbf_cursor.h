// The dBase table cursor: OpenDBFCursor and the callbacks behind it.
#ifndef VRIX_DBF_CURSOR_H
#define VRIX_DBF_CURSOR_H

#include "../host/read_buffer.h"
#include "../host/masks.h"
#include "../host/vrix.h"
#include "dbf_layout.h"

enum {
  kDBFInterfaceVersion = 4,
};

// Where a column's field lies in a record, and what its value's trim
// needs, worked out once at open: the field's last byte is in mask part
// last_word of the record, at or below the top bit of last_bits, and in
// the 64-byte block whose bit in masks_made is made_bit of mask part
// made_word.
struct DBFColumn {
  MaskPart last_bits;   // bits of last_word up to the field's last byte
  MaskPart made_bit;
  uint16_t offset;      // of the field inside a record
  uint16_t width;
  uint16_t made_word;
  uint16_t last_word;   // mask part of the record holding the last byte
  int16_t lead;         // offset - kMaskPartBits * last_word: negative
                        // when the field starts in an earlier part
};

// One open table.
struct DBFCursorState {
  ReadBuffer input;          // file, buffer, scan position, fill count
  int32_t current_record;    // buffer offset of the current record; -1: none
  int16_t record_length;     // bytes per record, deletion flag included
  int32_t column_count;
  HostString *column_names;  // one reference each, owned by the state
  DBFColumn *columns;        // one per column
  MaskPath mask_path;    // how the non-blank masks are made
  // Non-blank bytes of the current record's 64-byte blocks, made when a
  // value first needs them; a set bit in masks_made marks the blocks made
  // since the record became current, and none is set while no record is.
  uint64_t masks_made[kMaskWords / 64];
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
