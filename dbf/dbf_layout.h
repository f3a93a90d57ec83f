// The dBase header as the table cursor reads it: the offsets of the header
// numbers, the open check and the walk over the field descriptors. The
// plug-in's open refuses a table by the check's verdict, and cursorcat words
// its refusal from the same verdict, so the two cannot disagree about a
// table.
//
// File layout as read (little-endian):
//   byte 0       version: not consulted by the cursor; cursorcat names it
//                and its header and descriptor sizes (dbf_header_facts.h)
//   byte 1..3    date of the last update, YY (from 1900) MM DD: not consulted
//   byte 4..7    number of records: not consulted, rows end with the data;
//                cursorcat compares it with the records found
//   byte 8..9    header length, signed: file offset of the first record
//   byte 10..11  record length, signed, deletion flag byte included
//   byte 29      language driver: not consulted by the cursor
//   byte 32..    32-byte field descriptors, ended by a 0x0D byte
//     descriptor byte 0..10  field name, ended by a zero byte
//     descriptor byte 11     field type: not consulted by the cursor;
//                            cursorcat tells binary fields by it
//     descriptor byte 16     field width
//     descriptor byte 17     decimal count: not consulted
//   header length..  records: flag byte ('*' = deleted), then the fields
//                (dbf_records.h walks them)
#ifndef VRIX_DBF_LAYOUT_H
#define VRIX_DBF_LAYOUT_H

#include <stdint.h>

enum {
  kDBFVersionByte = 0,
  kDBFUpdateDateAt = 1,
  kDBFRecordCountAt = 4,
  kDBFHeaderLengthAt = 8,
  kDBFRecordLengthAt = 10,
  kDBFLanguageDriverByte = 29,
  kDBFHeaderSize = 32,
  kDBFDescriptorSize = 32,
  kDBFDescriptorEnd = 0x0D,
  kDBFNameBytes = 11,
  kDBFTypeByte = 11,
  kDBFWidthByte = 16,
  kDBFDecimalsByte = 17,
  kDBFFirstRead = 8192,        // header and field list come from this read
  kDBFMaxRecordLength = 8000,  // a compacted buffer always holds a record
};

// The header numbers the cursor opens a table by.
struct DBFHeaderNumbers {
  int32_t header_length;  // signed 16-bit in the file
  int32_t record_length;  // signed 16-bit in the file
};

// The first open rule a table breaks, or kDBFOpens.
enum DBFOpenProblem {
  kDBFOpens,
  kDBFHeaderShort,        // fewer than 32 bytes
  kDBFHeaderLengthBad,    // below 32
  kDBFRecordLengthBad,    // not 1 to 8000
  kDBFFieldListCut,       // the field list runs past the bytes read
  kDBFFieldPastRecord,    // a field ends past the record
};

// What the open check finds in a table's first read: the problem and
// where it is. The numbers are set unless the header is short; the field
// count once the lengths pass.
struct DBFOpenVerdict {
  DBFOpenProblem problem;
  DBFHeaderNumbers numbers;
  int32_t field_count;  // descriptors in the field list
  int32_t field;        // kDBFFieldPastRecord: the field's index, from 0
  uint32_t field_end;   // kDBFFieldPastRecord: the record offset it ends at
};

// Checks the first count bytes of a table against the open rules, in the
// order the open applies them: the header's size, its two lengths, the
// field list's end, then each field inside the record.
DBFOpenVerdict DBFCheckOpen(const unsigned char *bytes, uint32_t count);

// Number of field descriptors in the first count bytes, or -1 when the
// field list runs past them. The list ends at a 0x0D or where a descriptor
// would reach the header length, where the records begin.
int32_t DBFCountDescriptors(const unsigned char *bytes, uint32_t count,
                            int32_t header_length);

// Descriptor i of the field list: kDBFDescriptorSize bytes from byte
// kDBFHeaderSize + i * kDBFDescriptorSize.
const unsigned char *DBFDescriptor(const unsigned char *bytes, int32_t i);

// The place of one field inside a record.
struct DBFFieldPlace {
  uint32_t offset;
  uint32_t width;
};

// Walks the fields in descriptor order, each starting where the one before
// ended, the first after the flag byte.
struct DBFFieldWalk {
  uint32_t next_offset = 1;
};

// The place of descriptor i's field (descriptors before it walked already);
// false when it would end past a record of record_length bytes.
bool DBFNextField(const unsigned char *bytes, int32_t i, int32_t record_length,
                  DBFFieldWalk *walk, DBFFieldPlace *out);

// The name bytes of descriptor i and their count: those before the first
// zero byte, at most eleven.
const char *DBFFieldName(const unsigned char *bytes, int32_t i, int32_t *length);

#endif
