// The records of a dBase table as the table cursor walks them, shared with
// cursorcat's checks so both count the same records: from the header
// length on, one whole record after another through the read buffer, until
// the file holds no further whole one. A record whose flag byte is '*' is
// deleted and gives no row; any other flag byte, the 0x1A end byte among
// them, gives one.
#ifndef VRIX_DBF_RECORDS_H
#define VRIX_DBF_RECORDS_H

#include <stdint.h>

#include "../host/read_buffer.h"

enum {
  kDBFDeletedFlag = '*',
  kDBFEndOfFileByte = 0x1A,  // writers put it after the last record
};

// Puts the scan position at the header length, reading forward past the
// first read when the header is longer; a file that ends first has no rows.
inline void DBFSkipToRecords(ReadBuffer *in, int32_t header_length) {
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

// Buffer offset of the next whole record of length bytes, with the scan
// position moved past it; -1 when the file holds no further whole record.
// The bytes of a last, partial record stay in [scan, fill).
inline int32_t DBFNextRecord(ReadBuffer *in, uint32_t length) {
  if (in->scan + length > in->fill) {
    ReadBufferCompact(in);
    while (in->scan + length > in->fill && ReadBufferRefill(in) > 0) {
    }
    if (in->scan + length > in->fill) return -1;
  }
  const uint32_t record = in->scan;
  in->scan += length;
  return static_cast<int32_t>(record);
}

// The bytes of a file of size bytes that the record walk reaches: those up
// to the end of its last whole record, or all of them when the file ends
// inside its header.
inline int64_t DBFWholeRecordsEnd(int64_t size, int32_t header_length, int32_t record_length) {
  if (size < header_length) return size;
  return size - (size - header_length) % record_length;
}

// Whether the record's flag byte marks it deleted.
inline bool DBFRecordIsDeleted(const unsigned char *record) {
  return record[0] == kDBFDeletedFlag;
}

#endif
