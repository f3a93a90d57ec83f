// The dBase table cursor: OpenDBFCursor and the callbacks behind it.
#ifndef VRIX_DBF_CURSOR_H
#define VRIX_DBF_CURSOR_H

#include "../host/read_buffer.h"
#include "../bytes/non_blank.h"
#include "../host/vrix.h"
#include "dbf_layout.h"

enum {
  kDBFInterfaceVersion = 4,
  // The made word no block's bit is in (see DBFTrimPlan).
  kNeverMadeWord = kMaskWords / (8 * sizeof(MaskPart)),
  // The most descriptors the first read can hold: the catalogue is taken
  // from it alone.
  kDBFMaxColumns = (kDBFFirstRead - kDBFHeaderSize) / kDBFDescriptorSize,
};

// Where a column's field lies in a record: all a value needs. A field of
// width 0 ends on the byte before it, which the flag byte guarantees there
// is.
struct DBFColumn {
  uint16_t offset;  // of the field's first byte inside a record
  uint16_t last;    // of its last byte: offset + width - 1
};

// How a column's trimmed length is read from the non-blank masks without
// a branch: the mask part (a machine word of mask bits) from mask byte
// `window` on holds, at bit `base`, the bit of the byte before the field
// (`floor`, set in place of it) and above it the field's bits (`keep`).
// The highest set bit of the part, cut to keep and with floor set, is then
// base + the trimmed length. A field of more than kMaskPartBits - 1 - base
// bytes keeps the bits of the part it starts in: one that ends in the part
// after it is trimmed from the two (DBFSplitTrim), a wider one by the walk.
// A value trimmed alone reads its window once the one block its field lies
// in has its mask: bit `made_bit` of made word `made_word`; a field of width
// 0, one the window alone cannot trim and one that runs into a second block
// name the word that is never set (kNeverMadeWord), and are walked.
struct DBFTrimPlan {
  MaskPart keep;
  MaskPart made_bit;
  uint32_t floor;
  uint16_t window;
  uint8_t base;
  uint8_t made_word;
};

// A field whose window runs on into the next mask part: the field's bits in
// that part, and its column.
struct DBFSplitTrim {
  MaskPart high_keep;
  uint8_t column;
};

// When a record's trimmed lengths are worked out: one at a time as the
// host asks for them, or all at once at the first one asked, after which
// the record is trimmed and each value reads its length from a table.
enum DBFTrim : uint8_t {
  kTrimEachValue,
  kTrimRowAtFirstValue,
  kRowTrimmed,
};

// One open table.
struct DBFCursorState {
  ReadBuffer input;          // file, buffer, scan position, fill count
  int32_t current_record;    // buffer offset of the current record; -1: none
  uint32_t current_columns;  // columns of the current record; 0: none
  int16_t record_length;     // bytes per record, deletion flag included
  int32_t column_count;
  HostString *column_names;  // one reference each, owned by the state
  DBFColumn *columns;        // one per column
  MaskPath mask_path;        // how the non-blank masks are made
  // Non-blank bytes of the current record's 64-byte blocks, made when a
  // value first needs them: bit i of mask word k stands for record byte
  // 64k + i. Bit k of the made bits marks block k made since the record
  // became current; none is set while no record is, and none of the last
  // word ever is.
  MaskPart made[kNeverMadeWord + 1];
  uint64_t non_blank[kMaskWords];
  // A record's lengths are worked out one at a time, or all at once when
  // the record before had more than a quarter of its columns asked for,
  // from the plans made at open, into lengths.
  uint32_t asked;          // values asked since the record became current
  DBFTrim trim;
  uint8_t split_count;     // columns whose window takes two mask parts
  uint8_t wide_count;      // columns trimmed by the walk, listed in wide
  uint8_t wide[kDBFMaxColumns];
  DBFSplitTrim splits[kDBFMaxColumns];
  uint8_t lengths[kDBFMaxColumns];
  DBFTrimPlan plans[kDBFMaxColumns];
};

DatabaseCursor OpenDBFCursor(FolderItem item);
int32_t DBFColumnCount(void *state);
HostString DBFColumnName(void *state, int32_t column);
void DBFColumnValue(void *state, int32_t column, const char **value,
                    unsigned char *type, int32_t *length);
unsigned char DBFNextRow(void *state);
void DBFCloseCursor(void *state);

#endif
