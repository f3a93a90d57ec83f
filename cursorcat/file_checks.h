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
};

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
// 32-byte kind the dBase reader walks: "the version byte 0x04 marks a
// dBase 7 table, whose field descriptors are 48 bytes long"; "" for the
// versions written with 32-byte descriptors, and for unknown ones.
std::string OtherDescriptorLayout(unsigned char version);

// What a table's version byte stands for: "dBase III or later, without
// memo", "Visual FoxPro", ...; "unknown" for a byte no writer we know uses.
const char *VersionName(unsigned char version);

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

// What a pass of the plug-in's own CSV reader over a file finds: the rows
// it gives, where the reading rules drop data, and the file's line ends.
// The pass ends where the rows end: at the end of the file, at the first
// line over 8191 bytes, or at a failed read. Line numbers count every line
// end (CR, LF or CR LF) from 1, as the reader does.
// Also the lines before the long one where the file was written for other
// quoting rules, and those where a quote a standard reader keeps is dropped
// (see csv_quoting.h).
struct CsvLoss {
  int64_t rows = 0;            // rows the cursor yields
  int64_t empty_lines = 0;     // lines that give no row
  int64_t long_line = 0;       // 0: none
  int64_t first_cut_line = 0;  // 0: none
  int64_t first_cut_fields = 0;
  int64_t cut_lines = 0;
  int64_t first_quoted_line = 0;  // 0: none
  int64_t quoted_lines = 0;
  int64_t first_dropped_quote_line = 0;  // 0: none
  int64_t dropped_quote_lines = 0;
  int64_t lf = 0, crlf = 0, cr = 0;  // line ends of each kind
  int64_t widest_row = 0;    // most fields in a line that gives a row
  int64_t longest_line = 0;  // most bytes in a line read, without its end
  int64_t bytes_read = 0;    // bytes up to where the rows end
  int64_t bytes_left = 0;    // bytes of the file after them
  std::string read_error;  // why a read failed, when one did
};

// Scans a regular file for CsvLoss; false when it cannot be read again.
bool ScanCsvLoss(const std::string &path, CsvLoss *out);

// What a walk of a dBase table's records, as the plug-in's cursor walks
// them, finds.
struct DbfRecords {
  int64_t records = 0;  // whole records, deleted ones included
  int64_t deleted = 0;  // of those, flagged deleted: no row
  int64_t rows = 0;     // the rest: rows the cursor yields
  int64_t end_byte_record = 0;  // first record whose flag byte is 0x1A; 0: none
  int64_t rows_from_end_byte = 0;  // rows from that record on
  // Bytes after the last whole record that are not a lone 0x1A end byte,
  // or -1 when the table ends inside its header.
  int64_t left_over = 0;
  std::string read_error;  // why a read failed, when one did
};

// Walks the records of a regular file whose header is header; false when
// it cannot be read again.
bool ScanDbfRecords(const std::string &path, const DbfHeader &header, DbfRecords *out);

// The number, from 1, of each record or line a cursor's row comes from,
// found by the plug-in's own reader stepping in step with the cursor.
class RowNumbers {
 public:
  RowNumbers() = default;
  RowNumbers(const RowNumbers &) = delete;
  RowNumbers &operator=(const RowNumbers &) = delete;
  ~RowNumbers();
  // Reads path as format ("dbf" or "csv"; a table with this header); false
  // when it cannot be opened.
  bool Open(const std::string &path, const std::string &format, const DbfHeader &header);
  // The number of the next row: a table's record number, deleted records
  // counted, or a CSV file's line number; 0 when there is none.
  int64_t Next();

 private:
  struct State;
  State *state_ = nullptr;
};

// The first byte c in [p, end), or end.
const unsigned char *FindByte(const unsigned char *p, const unsigned char *end,
                              int c);

#if defined(_WIN32)
// The system's words for a Windows error code, without the line end.
std::string SystemMessage(unsigned long code);
#endif

}  // namespace cursorcat

#endif
