// Reads a dBase table forward through an 8192-byte buffer. The header
// layout, the open limits and the descriptor walk are in dbf_layout.h.
#include "dbf_cursor.h"

#include <stddef.h>
#include <stdlib.h>

#include "../host/cursor_open.h"
#include "../host/entry.h"

namespace {

enum {
  kDeletedFlag = '*',
  // Blocks of non-blank masks made at once: a value in a table of narrow
  // columns makes those of its neighbours too, a host reading one column
  // makes at most this many per row.
  kMaskRun = 4,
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

// Takes offsets and widths from the descriptors, and the block and bits of
// each field's last byte; false when a field would reach past the record.
bool LayOutFields(DBFCursorState *s) {
  DBFFieldWalk walk;
  for (int32_t i = 0; i < s->column_count; i++) {
    DBFFieldPlace place;
    if (!DBFNextField(s->input.bytes, i, s->record_length, &walk, &place))
      return false;
    const uint32_t offset = place.offset, width = place.width;
    // A field of width 0 ends on the byte before it, which the flag byte
    // guarantees there is; its length comes out 0 either way.
    const uint32_t last = offset + width - 1;
    DBFColumn *c = &s->columns[i];
    c->last_bits = ~MaskPart{0} >> (kMaskPartBits - 1 - last % kMaskPartBits);
    c->offset = static_cast<uint16_t>(offset);
    c->width = static_cast<uint16_t>(width);
    const uint32_t block = last >> 6;
    c->made_bit = MaskPart{1} << block % kMaskPartBits;
    c->made_word = static_cast<uint16_t>(block / kMaskPartBits);
    c->last_word = static_cast<uint16_t>(last / kMaskPartBits);
    c->lead = static_cast<int16_t>(static_cast<int32_t>(offset) -
                                   static_cast<int32_t>(last / kMaskPartBits *
                                                        kMaskPartBits));
  }
  return true;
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

// Reads the header and the column catalogue from the first read.
bool ReadCatalogue(DBFCursorState *s, int32_t *header_length) {
  ReadBuffer *in = &s->input;
  ReadBufferRefill(in);
  DBFHeaderNumbers numbers;
  if (in->failed ||
      DBFReadHeaderNumbers(in->bytes, in->fill, &numbers) != kDBFHeaderFits)
    return false;
  *header_length = numbers.header_length;
  s->record_length = static_cast<int16_t>(numbers.record_length);
  int32_t count = DBFCountDescriptors(in->bytes, in->fill, *header_length);
  if (count < 0) return false;
  if (count > 0) {
    s->column_names =
        static_cast<HostString *>(calloc(count, sizeof(HostString)));
    s->columns = static_cast<DBFColumn *>(calloc(count, sizeof(DBFColumn)));
    if (!s->column_names || !s->columns) return false;
  }
  s->column_count = count;
  return LayOutFields(s) && BuildColumnNames(s);
}

// Puts the scan position at the header length, reading forward past the
// first read when the header is longer; a file that ends first has no rows.
void SkipToRecords(ReadBuffer *in, int32_t header_length) {
  uint32_t skip = static_cast<uint32_t>(header_length);
  if (skip <= in->fill) {
    in->scan = skip;
    return;
  }
  for (skip -= in->fill;;) {
    in->scan = in->fill = 0;
    uint32_t got = ReadBufferRefill(in);
    if (got > skip || got == 0) break;
    skip -= got;
  }
  if (in->fill > 0) in->scan = skip;
}

// The cursor state behind a callback's state pointer.
DBFCursorState *State(void *state) {
  return static_cast<DBFCursorState *>(state);
}

// Reads the catalogue and moves to the first record; false refuses the
// table.
bool PrepareTable(void *state) {
  DBFCursorState *s = State(state);
  s->current_record = -1;
  s->mask_path = ChosenMaskPath();
  int32_t header_length;
  if (!ReadCatalogue(s, &header_length)) return false;
  SkipToRecords(&s->input, header_length);
  return true;
}

static_assert(static_cast<int>(kDBFFirstRead) == static_cast<int>(kReadBufferSize),
              "the header and field list come from the buffer's first fill");
static_assert(offsetof(DBFCursorState, input) == 0,
              "the shared open finds the read buffer first in the state");
const CursorKind kTableKind = {sizeof(DBFCursorState), PrepareTable,
                               DBFCloseCursor, &kCursorDefinition};

// Makes the non-blank masks of the current record's blocks from k on, up
// to kMaskRun of them and no further than the record reaches, in one call;
// returns block k's. Block j holds the record's bytes 64j to 64j + 63. The
// record's last block may run past the buffer: it is loaded as the
// buffer's last 64 bytes and shifted down, and its bits past the record
// are never looked at.
uint64_t MakeNonBlankWords(DBFCursorState *s, uint32_t k) {
  const uint32_t record = static_cast<uint32_t>(s->current_record);
  const uint32_t reached = (static_cast<uint32_t>(s->record_length) + 63) >> 6;
  const uint32_t end = k + kMaskRun < reached ? k + kMaskRun : reached;
  uint32_t whole = end;
  if (record + 64 * end > kReadBufferSize) whole--;
  NonBlankMasks(s->mask_path, s->input.bytes + record + 64 * k, whole - k,
                s->non_blank + k);
  if (whole < end) {
    const uint32_t past = record + 64 * end - kReadBufferSize;
    NonBlankMasks(s->mask_path, s->input.bytes + kReadBufferSize - 64, 1,
                  s->non_blank + whole);
    s->non_blank[whole] >>= past;
  }
  for (uint32_t j = k; j < end; j++) s->masks_made[j >> 6] |= 1ull << (j & 63);
  return s->non_blank[k];
}

// The non-blank mask of block k of the current record, made on first use.
inline uint64_t NonBlankWord(DBFCursorState *s, uint32_t k) {
  if ((s->masks_made[k >> 6] >> (k & 63) & 1) == 0)
    return MakeNonBlankWords(s, k);
  return s->non_blank[k];
}

// Number of bits up to and including the top set bit of w; 0 for 0.
inline int32_t BitsToTop(MaskPart w) {
  const int32_t zeros = kMaskPartBits == 64
                            ? __builtin_clzll(w | 1)
                            : __builtin_clz(static_cast<uint32_t>(w | 1));
  return (kMaskPartBits - zeros) & -static_cast<int32_t>(w != 0);
}

// Length from start to the last set bit of w, the masked mask of the block
// at record offset base; 0 when that bit lies below start.
inline int32_t LengthTo(uint64_t w, uint32_t base, uint32_t start) {
  uint32_t at = base + HighestSetBit(w);
  return at >= start ? static_cast<int32_t>(at + 1 - start) : 0;
}

// Length of the width bytes at offset start of the current record without
// the spaces at their end: up to the last non-blank byte, found in the
// masks from the field's last block down.
int32_t TrimmedLength(DBFCursorState *s, uint32_t start, uint32_t width) {
  if (width == 0) return 0;
  const uint32_t last = start + width - 1;
  uint32_t k = last >> 6;
  uint64_t w = NonBlankWord(s, k) & (~0ull >> (63 - (last & 63)));
  while (w == 0) {
    if (k == start >> 6) return 0;  // blank from start up
    w = NonBlankWord(s, --k);
  }
  return LengthTo(w, 64 * k, start);
}

// DBFColumnValue for a field at offset start of the current record whose
// last block has no mask yet, or whose bytes in that block are blank while
// it starts in an earlier block; null, 0 and 0 when no record is current,
// which leaves no mask made. Kept out of line so the common case needs no
// registers saved.
__attribute__((noinline)) void ValueFromMasks(DBFCursorState *s,
                                              uint32_t start, uint32_t width,
                                              const char **value,
                                              unsigned char *type,
                                              int32_t *length) {
  if (s->current_record < 0)
    return WriteColumnValue(nullptr, 0, 0, value, type, length);
  WriteColumnValue(reinterpret_cast<const char *>(s->input.bytes) +
                       s->current_record + start,
                   ColumnTypeText, TrimmedLength(s, start, width), value, type,
                   length);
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
// null, 0 and 0 out of range or when no record is current.
void DBFColumnValue(void *state, int32_t column, const char **value,
                    unsigned char *type, int32_t *length) {
  DBFCursorState *s = State(state);
  if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(s->column_count))
    return WriteColumnValue(nullptr, 0, 0, value, type, length);
  const DBFColumn *c = &s->columns[column];
  // The common case: a record is current, the field's last block has its
  // mask, and the field's last non-blank byte lies in the mask part of its
  // last byte, or the field starts in that part. The length is then up to
  // that byte, at most 0 when the field is blank. Without a current record
  // no mask is made. Words count from the record's start, so each column
  // meets the same word and the same branches in every row.
  const MaskPart w = MaskPartOf(s->non_blank, c->last_word) & c->last_bits;
  const bool unmade =
      (MaskPartOf(s->masks_made, c->made_word) & c->made_bit) == 0;
  if (unmade | ((w == 0) & (c->lead < 0)))
    return ValueFromMasks(s, c->offset, c->width, value, type, length);
  const int32_t count = BitsToTop(w) - c->lead;
  WriteColumnValue(reinterpret_cast<const char *>(s->input.bytes) +
                       s->current_record + c->offset,
                   ColumnTypeText, count > 0 ? count : 0, value, type, length);
}

// Makes the next record not flagged deleted current; 0 when the file has
// no further whole record.
unsigned char DBFNextRow(void *state) {
  DBFCursorState *s = State(state);
  ReadBuffer *in = &s->input;
  const uint32_t length = static_cast<uint32_t>(s->record_length);
  for (;;) {
    if (in->scan + length > in->fill) {
      ReadBufferCompact(in);
      while (in->scan + length > in->fill && ReadBufferRefill(in) > 0) {
      }
    }
    if (in->scan + length > in->fill) {
      s->current_record = -1;
      for (uint64_t &made : s->masks_made) made = 0;
      return 0;
    }
    uint32_t record = in->scan;
    in->scan += length;
    if (in->bytes[record] != kDeletedFlag) {
      s->current_record = static_cast<int32_t>(record);
      for (uint64_t &made : s->masks_made) made = 0;
      return 1;
    }
  }
}

// Closes the file and releases the state and the column names it owns.
void DBFCloseCursor(void *state) { ReleaseState(State(state)); }
