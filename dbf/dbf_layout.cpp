// The dBase header numbers, open limits and descriptor walk shared by the
// table cursor and cursorcat.
#include "dbf_layout.h"

namespace {

// Little-endian 16-bit number at p, taken as signed.
int32_t ReadInt16(const unsigned char *p) {
  // Sign extension matters here: bytes FF FF give -1, so a stored length of 32768 or more turns
  // negative and fails the limits in DBFReadHeaderNumbers.
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// Takes the header numbers from the first count bytes of a table and
// checks them against the open limits.
DBFOpenProblem ReadHeaderNumbers(const unsigned char *bytes, uint32_t count,
                                 DBFHeaderNumbers *out) {
  if (count < kDBFHeaderSize) return kDBFHeaderShort;
  out->header_length = ReadInt16(bytes + kDBFHeaderLengthAt);
  out->record_length = ReadInt16(bytes + kDBFRecordLengthAt);
  if (out->header_length < kDBFHeaderSize) return kDBFHeaderLengthBad;
  if (out->record_length <= 0 || out->record_length > kDBFMaxRecordLength)
    return kDBFRecordLengthBad;
  return kDBFOpens;
}

// Walks the fields of v's field list; the first that ends past the record
// goes into *v.
void CheckFields(const unsigned char *bytes, DBFOpenVerdict *v) {
  DBFFieldWalk walk;
  for (int32_t i = 0; i < v->field_count; i++) {
    DBFFieldPlace place;
    if (DBFNextField(bytes, i, v->numbers.record_length, &walk, &place)) continue;
    v->problem = kDBFFieldPastRecord;
    v->field = i;
    v->field_end = walk.next_offset;
    return;
  }
}

}  // namespace

DBFOpenVerdict DBFCheckOpen(const unsigned char *bytes, uint32_t count) {
  DBFOpenVerdict v = {kDBFOpens, {0, 0}, 0, 0, 0};
  v.problem = ReadHeaderNumbers(bytes, count, &v.numbers);
  if (v.problem != kDBFOpens) return v;
  v.field_count = DBFCountDescriptors(bytes, count, v.numbers.header_length);
  if (v.field_count < 0) {
    v.problem = kDBFFieldListCut;
    v.field_count = 0;
    return v;
  }
  CheckFields(bytes, &v);
  return v;
}

const unsigned char *DBFDescriptor(const unsigned char *bytes, int32_t i) {
  return bytes + kDBFHeaderSize + i * kDBFDescriptorSize;
}

int32_t DBFCountDescriptors(const unsigned char *bytes, uint32_t count,
                            int32_t header_length) {
  int32_t fields = 0;
  for (uint32_t p = kDBFHeaderSize;; p += kDBFDescriptorSize, fields++) {
    // Tested before the header length, so an end byte is looked for even where no whole descriptor
    // fits: with header length 97, two descriptors fill bytes 32 to 95 and the 0x0D sits at 96.
    if (p < count && bytes[p] == kDBFDescriptorEnd) return fields;
    if (p + kDBFDescriptorSize > static_cast<uint32_t>(header_length))
      return fields;
    if (p + kDBFDescriptorSize > count) return -1;
  }
}

bool DBFNextField(const unsigned char *bytes, int32_t i, int32_t record_length,
                  DBFFieldWalk *walk, DBFFieldPlace *out) {
  out->offset = walk->next_offset;
  out->width = DBFDescriptor(bytes, i)[kDBFWidthByte];
  // Widths 10 and 5 give offsets 1 and 11 and leave next_offset at 16, the smallest record length
  // that passes.
  walk->next_offset += out->width;
  return walk->next_offset <= static_cast<uint32_t>(record_length);
}

const char *DBFFieldName(const unsigned char *bytes, int32_t i, int32_t *length) {
  const char *name = reinterpret_cast<const char *>(DBFDescriptor(bytes, i));
  int32_t n = 0;
  while (n < kDBFNameBytes && name[n] != 0) n++;
  *length = n;
  // Points into the caller's bytes, and an eleven-byte name has no zero after it, so use the
  // length.
  return name;
}
