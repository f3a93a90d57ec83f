// What cursorcat finds out from a file itself: why a plug-in refused it,
// and where the reading rules drop data the file holds.
#ifndef VRIX_FILE_CHECKS_H
#define VRIX_FILE_CHECKS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "dbf_layout.h"

namespace cursorcat {

enum {
  kFirstReadSize = kDBFFirstRead,  // the plug-ins take a dBase header from this
  kMaxCsvLine = 8191,         // longer lines end a CSV file's rows
  kMaxCsvFields = 128,        // further fields of a line are dropped
};

// The numbers of a dBase header cursorcat uses.
struct DbfHeader {
  int32_t header_length = 0;  // signed 16-bit in the file
  int32_t record_length = 0;  // signed 16-bit in the file
  unsigned char version = 0;
  unsigned char language_driver = 0;
};

// Takes the header numbers from the first bytes of a table; false when
// there are fewer than 32.
bool ReadDbfHeader(const unsigned char *bytes, size_t count, DbfHeader *out);

// Where a table's version byte says its field descriptors are not the
// 32-byte kind the dBase reader walks: "the version byte 0x04 marks a
// dBase 7 table, whose field descriptors are 48 bytes long"; "" for the
// versions written with 32-byte descriptors, and for unknown ones.
std::string OtherDescriptorLayout(unsigned char version);

// Why the dBase reader's open rules refuse a table whose first read gave
// these bytes, or "" when they accept it. A refused table of another
// descriptor layout is refused for its version.
std::string DbfRefusal(const unsigned char *bytes, size_t count);

// Why the path names no file the plug-ins could read, from the file system
// alone: "no such file", "is a directory", "path too long", "permission
// denied" (a folder on the way cannot be searched) or the system's own
// words; "" when it names something that is not a folder.
std::string PathProblem(const std::string &path);

// The first read of a file (up to 8192 bytes) as the plug-ins make it; ""
// when it succeeds, else why the file cannot be opened or read: "no such
// file", "permission denied", "is a directory", "path too long", "not
// readable: ..." or the system's own words.
std::string FirstRead(const std::string &path, std::vector<unsigned char> *bytes);

// Why the plug-in for format ("dbf" or "csv") refused the file, as far as
// the file system and the file's first bytes tell; "" when they do not.
std::string RefusalReason(const std::string &path, const std::string &format);

// Where the CSV reading rules drop data: the first line over 8191 bytes,
// which ends the rows, and the lines before it cut at 128 fields. Line
// numbers count every line end (CR, LF or CR LF) from 1.
// Also the lines before the long one where the file was written for other
// quoting rules, and those where a quote a standard reader keeps is dropped
// (see csv_quoting.h).
struct CsvLoss {
  int64_t long_line = 0;       // 0: none
  int64_t first_cut_line = 0;  // 0: none
  int64_t first_cut_fields = 0;
  int64_t cut_lines = 0;
  int64_t first_quoted_line = 0;  // 0: none
  int64_t quoted_lines = 0;
  int64_t first_dropped_quote_line = 0;  // 0: none
  int64_t dropped_quote_lines = 0;
  std::string read_error;  // why a read failed, when one did
};

// Scans a regular file for CsvLoss; false when it cannot be read again.
bool ScanCsvLoss(const std::string &path, CsvLoss *out);

// Bytes after the last whole record of a regular file that are not a lone
// 0x1A end byte, or -1 when the table ends inside its header; 0 when
// nothing is left over or the file cannot be measured.
int64_t DbfLeftoverBytes(const std::string &path, const DbfHeader &header);

// The first byte c in [p, end), or end.
const unsigned char *FindByte(const unsigned char *p, const unsigned char *end,
                              int c);

#if defined(_WIN32)
// The system's words for a Windows error code, without the line end.
std::string SystemMessage(unsigned long code);
#endif

}  // namespace cursorcat

#endif
