// Reads a dBase table forward through an 8192-byte buffer. The header
// layout, the open limits and the descriptor walk are in dbf_layout.h, the
// record walk in dbf_records.h.
#include "dbf_cursor.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "../host/cursor_open.h"
#include "../host/entry.h"
#include "dbf_records.h"

namespace {

enum {
  kMaskRun = 4,
  // A record is trimmed at once after one that had more than a
  // kRowTrimShare-th of its values asked for: a host reading fewer costs
  // less trimmed value by value, as it pays for no other column.
  kRowTrimShare = 4,
};

const DBCursorDefinition kCursorDefinition = {
    .version = kDBFInterfaceVersion,
    .reserved = 0,
    .close = DBFCloseCursor,
    .column_count = DBFColumnCount,
    .column_name = DBFColumnName,
    .slot3 = nullptr,
    .column_value = DBFColumnValue,
    .slot5 = nullptr,
    .next_row = DBFNextRow,
    .slots7to18 = {},
};

const MethodDefinition kMethodDefinition = {
    OpenDBFCursor, nullptr,
    "OpenDBFCursor(f As FolderItem) As DatabaseCursor", 0};

// Gives up the state's name references, closes the file, frees the state.
void ReleaseState(DBFCursorState *s) {
  for (int32_t i = 0; i < s->column_count; i++)
    if (s->column_names[i] && !VRIXUnlockString(s->column_names[i])) break;
  ReadBufferClose(&s->input);
  free(s->column_names);
  free(s->columns);
  free(s);
}

// Takes each field's first and last byte from the descriptors, which the
// open check found inside the record.
void LayOutFields(DBFCursorState *s) {
  DBFFieldWalk walk;
  for (int32_t i = 0; i < s->column_count; i++) {
    DBFFieldPlace place;
    DBFNextField(s->input.bytes, i, s->record_length, &walk, &place);
    s->columns[i] = {static_cast<uint16_t>(place.offset),
                     static_cast<uint16_t>(place.offset + place.width - 1)};
  }
}

// Makes one host string per column name: the name bytes before the first
// zero byte, at most eleven. False when the host could not make one.
bool BuildColumnNames(DBFCursorState *s) {
  for (int32_t i = 0; i < s->column_count; i++) {
    int32_t length;
    const char *name = DBFFieldName(s->input.bytes, i, &length);
    s->column_names[i] = VRIXBuildString(name, length);
    if (s->column_names[i] == nullptr) return false;
  }
  return true;
}

// Reads the header and the column catalogue from the first read, once
// the open check passes it.
bool ReadCatalogue(DBFCursorState *s, int32_t *header_length) {
  ReadBuffer *in = &s->input;
  ReadBufferRefill(in);
  if (in->failed) return false;
  const DBFOpenVerdict verdict = DBFCheckOpen(in->bytes, in->fill);
  if (verdict.problem != kDBFOpens) return false;
  *header_length = verdict.numbers.header_length;
  s->record_length = static_cast<int16_t>(verdict.numbers.record_length);
  const int32_t count = verdict.field_count;
  if (count > 0) {
    s->column_names =
        static_cast<HostString *>(calloc(count, sizeof(HostString)));
    s->columns = static_cast<DBFColumn *>(calloc(count, sizeof(DBFColumn)));
    if (!s->column_names || !s->columns) return false;
  }
  s->column_count = count;
  LayOutFields(s);
  return BuildColumnNames(s);
}

// The cursor state behind a callback's state pointer.
DBFCursorState *State(void *state) {
  return static_cast<DBFCursorState *>(state);
}

// Plans the check a windowed column's value makes before it reads its
// window alone: the made bit of the block its field lies in, when it lies
// in one.
void PlanMadeCheck(const DBFColumn &c, DBFTrimPlan *plan) {
  const uint32_t block = c.last / 64u;
  if (c.offset / 64u != block) return;
  plan->made_word = static_cast<uint8_t>(block / kMaskPartBits);
  plan->made_bit = MaskPart{1} << block % kMaskPartBits;
}

// Makes each column's trim plan from its field's place, and lists the
// columns whose window runs into a second mask part and those too wide for
// two; false when the table has more columns than the plans hold.
bool PlanTrims(DBFCursorState *s) {
  if (s->column_count > kDBFMaxColumns) return false;
  s->split_count = s->wide_count = 0;
  const MaskPart all = ~MaskPart{0};
  for (int32_t i = 0; i < s->column_count; i++) {
    const DBFColumn &c = s->columns[i];
    const uint32_t before = c.offset - 1u, width = c.last - before;
    DBFTrimPlan &plan = s->plans[i];
    const uint32_t base = before % 8;
    plan.window = static_cast<uint16_t>(before / 8);
    plan.base = static_cast<uint8_t>(base);
    plan.floor = 1u << base;
    plan.keep = 0;
    plan.made_word = kNeverMadeWord;
    plan.made_bit = 1;
    if (width == 0) continue;
    if (width <= kMaskPartBits - 1 - base) {
      plan.keep = all >> (kMaskPartBits - width) << (base + 1);
      PlanMadeCheck(c, &plan);
    } else if (width <= 2 * kMaskPartBits - 1 - base) {
      plan.keep = all << (base + 1);
      s->splits[s->split_count++] = {all >> (2 * kMaskPartBits - 1 - base - width),
                                     static_cast<uint8_t>(i)};
    } else {
      s->wide[s->wide_count++] = static_cast<uint8_t>(i);
    }
  }
  return true;
}

// Reads the catalogue and moves to the first record; false refuses the
// table.
bool PrepareTable(void *state) {
  DBFCursorState *s = State(state);
  s->current_record = -1;
  s->mask_path = ChosenMaskPath();
  int32_t header_length;
  if (!ReadCatalogue(s, &header_length) || !PlanTrims(s)) return false;
  DBFSkipToRecords(&s->input, header_length);
  return true;
}

static_assert(static_cast<int>(kDBFFirstRead) == static_cast<int>(kReadBufferSize),
              "the header and field list come from the buffer's first fill");
static_assert(offsetof(DBFCursorState, input) == 0,
              "the shared open finds the read buffer first in the state");
const CursorKind kTableKind = {sizeof(DBFCursorState), PrepareTable,
                               DBFCloseCursor, &kCursorDefinition};

// Number of 64-byte blocks the current record's bytes reach into.
inline uint32_t BlocksReached(const DBFCursorState *s) {
  return (static_cast<uint32_t>(s->record_length) + 63) / 64;
}

// Makes the non-blank masks of the current record's blocks k to end - 1
// and marks them made. Block j holds the record's bytes 64j to 64j + 63.
// The record's last block may run past the buffer: it is loaded as the
// buffer's last 64 bytes and shifted down, and its bits past the record
// are never looked at.
void MakeNonBlankWords(DBFCursorState *s, uint32_t k, uint32_t end) {
  const uint32_t record = static_cast<uint32_t>(s->current_record);
  uint32_t whole = end;
  if (record + 64 * end > kReadBufferSize) whole--;
  NonBlankMasks(s->mask_path, s->input.bytes + record + 64 * k, whole - k,
                s->non_blank + k);
  if (whole < end) {
    NonBlankMasks(s->mask_path, s->input.bytes + kReadBufferSize - 64, 1,
                  s->non_blank + whole);
    s->non_blank[whole] >>= record + 64 * end - kReadBufferSize;
  }
  for (uint32_t j = k / kMaskPartBits; j <= (end - 1) / kMaskPartBits; j++)
    s->made[j] |= SpanBits<MaskPart>(j, k, end);
}

// Whether the mask of block k of the current record is made.
inline bool Made(const DBFCursorState *s, uint32_t k) {
  return (s->made[k / kMaskPartBits] >> k % kMaskPartBits & 1) != 0;
}

// Length of column c's bytes in the current record without the spaces at
// their end: up to the last non-blank byte, found in the masks a machine
// word at a time from the field's last byte down; 0 for a blank field or
// one of width 0. When the walk meets a block whose mask is not made,
// -1 - that block's number.
inline int32_t TrimmedLength(const DBFCursorState *s, const DBFColumn &c) {
  const uint32_t parts_per_block = 64 / kMaskPartBits;
  const uint32_t last = c.last;
  uint32_t j = last / kMaskPartBits;
  MaskPart keep = SpanBits<MaskPart>(j, 0, last + 1);  // up to the last byte
  for (;; j--, keep = ~MaskPart{0}) {
    const uint32_t k = j / parts_per_block;
    if (!Made(s, k)) return -1 - static_cast<int32_t>(k);
    const MaskPart w = MaskPartOf(s->non_blank, j) & keep;
    if (w != 0) {
      const int32_t length =
          static_cast<int32_t>(j * kMaskPartBits + HighestSetBit(w)) + 1 - c.offset;
      return length > 0 ? length : 0;
    }
    if (j <= c.offset / kMaskPartBits) return 0;  // blank from its start
  }
}

// Writes the length of column c's value found by the walk: makes the masks
// the walk asks for, up to kMaskRun blocks from the one it needs and no
// further than the record reaches (a value in a table of narrow columns
// makes those of the values after it too), until it has them all. Out of
// line: the value callback reads most values' lengths from their window.
__attribute__((noinline)) void WalkedLength(DBFCursorState *s,
                                            int32_t column,
                                            int32_t *length) {
  const DBFColumn &c = s->columns[column];
  const uint32_t reached = BlocksReached(s);
  int32_t trim;
  while ((trim = TrimmedLength(s, c)) < 0) {
    const uint32_t k = static_cast<uint32_t>(-1 - trim);
    MakeNonBlankWords(s, k, k + kMaskRun < reached ? k + kMaskRun : reached);
  }
  *length = trim;
}

static_assert(kDBFMaxRecordLength / 8 + 2 * sizeof(MaskPart) <=
                  sizeof(DBFCursorState::non_blank),
              "a field's two mask parts lie inside the masks");

// The mask part from byte `window` of the current record's masks.
inline MaskPart WindowPart(const DBFCursorState *s, uint32_t window) {
  return MaskBitsAt<MaskPart>(s->non_blank, window);
}

// Trimmed length of a column with a window, from masks made over its
// field: up to the highest non-blank bit of its window's first part, or to
// the floor bit below the field, which gives 0.
inline uint32_t WindowLength(const DBFCursorState *s, const DBFTrimPlan &p) {
  return HighestSetBit((WindowPart(s, p.window) & p.keep) | p.floor) - p.base;
}

// Works out every column's trimmed length in the current record at once:
// makes all its masks, reads each windowed column's length from the first
// part of its window without a branch, then takes it from the second part
// for the split columns that have a non-blank byte there, then walks the
// wide ones; writes the length of the column asked for. Out of line: once
// a record.
__attribute__((noinline)) void TrimRow(DBFCursorState *s, int32_t column,
                                       int32_t *length) {
  MakeNonBlankWords(s, 0, BlocksReached(s));
  for (int32_t i = 0; i < s->column_count; i++)
    s->lengths[i] = static_cast<uint8_t>(WindowLength(s, s->plans[i]));
  for (uint32_t i = 0; i < s->split_count; i++) {
    const DBFSplitTrim &split = s->splits[i];
    const DBFTrimPlan &p = s->plans[split.column];
    const MaskPart high = WindowPart(s, p.window + sizeof(MaskPart)) & split.high_keep;
    // Both worked out and one kept by a mask, as a compiler keeps a select
    // on the value's bytes a branch here, which they make unpredictable;
    // the 1 keeps the bit scan defined when the second part is blank.
    const uint32_t in_high = kMaskPartBits + HighestSetBit(high | 1) - p.base;
    const uint32_t in_low = s->lengths[split.column];
    const uint32_t high_kept = 0u - static_cast<uint32_t>(high != 0);
    s->lengths[split.column] =
        static_cast<uint8_t>(in_low ^ ((in_low ^ in_high) & high_kept));
  }
  for (uint32_t i = 0; i < s->wide_count; i++)
    s->lengths[s->wide[i]] =
        static_cast<uint8_t>(TrimmedLength(s, s->columns[s->wide[i]]));
  s->trim = kRowTrimmed;
  *length = s->lengths[column];
}

}  // namespace

const PluginRegistration kPluginRegistration = {
    kDBFInterfaceVersion, &kCursorDefinition, &kMethodDefinition};

// Opens the table named by the item and returns a cursor over its live
// records, or null when the file cannot be read as a dBase table.
DatabaseCursor OpenDBFCursor(FolderItem item) {
  return OpenCursorOfKind(item, kTableKind);
}

// Number of columns in the catalogue.
int32_t DBFColumnCount(void *state) { return State(state)->column_count; }

// The column's name with one more reference for the caller, or null.
HostString DBFColumnName(void *state, int32_t column) {
  DBFCursorState *s = State(state);
  if (column < 0 || column >= s->column_count) return nullptr;
  HostString name = s->column_names[column];
  return VRIXLockString(name) ? name : nullptr;
}

// The column's bytes in the current record without their trailing spaces;
// null, 0 and 0 out of range or when no record is current. The trim runs
// only when the length is asked for: for this column alone, or for the
// whole record when the record before had many of its values asked for
// (see kRowTrimShare).
void DBFColumnValue(void *state, int32_t column, const char **value,
                    unsigned char *type, int32_t *length) {
  DBFCursorState *s = State(state);
  if (static_cast<uint32_t>(column) >= s->current_columns)
    return WriteColumnValue(nullptr, 0, 0, value, type, length);
  if (type) *type = ColumnTypeText;
  if (value)
    *value = reinterpret_cast<const char *>(s->input.bytes) +
             s->current_record + s->columns[column].offset;
  if (length == nullptr) return;
  s->asked++;
  if (s->trim != kTrimEachValue) {
    if (s->trim == kRowTrimmed) {
      *length = s->lengths[column];
      return;
    }
    return TrimRow(s, column, length);
  }
  const DBFTrimPlan &p = s->plans[column];
  if ((s->made[p.made_word] & p.made_bit) == 0)
    return WalkedLength(s, column, length);
  *length = static_cast<int32_t>(WindowLength(s, p));
}

// Makes the next record not flagged deleted current; 0 when the file has
// no further whole record.
unsigned char DBFNextRow(void *state) {
  DBFCursorState *s = State(state);
  ReadBuffer *in = &s->input;
  const uint32_t length = static_cast<uint32_t>(s->record_length);
  for (;;) {
    const int32_t record = DBFNextRecord(in, length);
    if (record < 0) {
      s->current_record = -1;
      s->current_columns = 0;
      return 0;
    }
    if (!DBFRecordIsDeleted(in->bytes + record)) {
      s->current_record = record;
      s->current_columns = static_cast<uint32_t>(s->column_count);
      for (MaskPart &made : s->made) made = 0;
      const bool many = kRowTrimShare * s->asked >
                        static_cast<uint32_t>(s->column_count);
      s->trim = many ? kTrimRowAtFirstValue : kTrimEachValue;
      s->asked = 0;
      return 1;
    }
  }
}

// Closes the file and releases the state and the column names it owns.
void DBFCloseCursor(void *state) { ReleaseState(State(state)); }
