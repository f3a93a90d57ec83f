// What cursorcat finds out from a dBase table itself: its header numbers,
// why the dBase reader refuses it, and what a walk of its records finds.
#ifndef VRIX_DBF_CHECKS_H
#define VRIX_DBF_CHECKS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "../../dbf/dbf_layout.h"

namespace cursorcat {

// The numbers of a dBase header cursorcat uses.
struct DbfHeader {
  int32_t header_length = 0;  // signed 16-bit in the file
  int32_t record_length = 0;  // signed 16-bit in the file
  uint32_t record_count = 0;  // as the header states it
  unsigned char version = 0;
  unsigned char language_driver = 0;
};

// Takes the header numbers from the first bytes of a table; false when
// there are fewer than 32.
bool ReadDbfHeader(const unsigned char *bytes, size_t count, DbfHeader *out);

// Where a table's version byte says its field descriptors are not the
// 32-byte kind the dBase reader walks: "the version byte 0x04 (dBase 7)
// marks a table whose field descriptors are 48 bytes long"; "" for the
// versions written with 32-byte descriptors, and for unknown ones.
std::string OtherDescriptorLayout(unsigned char version);

// Why the dBase reader's open rules refuse a table whose first read gave
// these bytes, or "" when they accept it. A refused table of another
// descriptor layout is refused for its version.
std::string DbfRefusal(const unsigned char *bytes, size_t count);

// The message for a table the dBase reader refuses, from DbfRefusal's
// reason.
std::string DbfNotAccepted(const std::string &refusal);

// Why the plug-in for format ("dbf" or "csv") refuses a file whose first
// read gave these bytes; "" when they do not tell.
std::string RefusalOfFirstRead(const std::vector<unsigned char> &bytes,
                               const std::string &format);

// Why the plug-in for format ("dbf" or "csv") refused the file, as far as
// the file system and the file's first bytes tell; "" when they do not.
std::string RefusalReason(const std::string &path, const std::string &format);

// What a walk of a dBase table's records, as the plug-in's cursor walks
// them, finds.
struct DbfRecords {
  int64_t records = 0;  // whole records, deleted ones included
  int64_t deleted = 0;  // of those, flagged deleted: no row
  int64_t rows = 0;     // the rest: rows the cursor yields
  int64_t end_byte_record = 0;  // first record whose flag byte is 0x1A; 0: none
  int64_t rows_from_end_byte = 0;  // rows from that record on
  // The file is shorter than its header: no records, and none left over.
  bool ends_in_header = false;
  // Bytes after the last whole record that are not a lone 0x1A end byte.
  int64_t left_over = 0;
  int64_t file_size = 0;
  std::string read_error;  // why a read failed, when one did
};

// Walks the records of a regular file whose header is header; false when
// it cannot be read again.
bool ScanDbfRecords(const std::string &path, const DbfHeader &header, DbfRecords *out);

// What a walk found of a file shorter than its header: "the file of 197
// bytes ends inside its 360-byte header".
std::string EndsInHeader(const DbfRecords &records, const DbfHeader &header);

}  // namespace cursorcat

#endif
