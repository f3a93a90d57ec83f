// Fixtures shared by the tests: temporary files, dBase tables built in
// code, and plug-ins loaded through the in-process host.
#ifndef VRIX_TEST_SUPPORT_H
#define VRIX_TEST_SUPPORT_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "inprocess_host.h"

namespace testsupport {

using Rows = std::vector<std::vector<std::string>>;

// A folder of this process's own under the system's temporary folder,
// removed with all it holds when the program ends.
std::string TempDir();
// Writes bytes to a new file in TempDir() and returns its path.
std::string WriteTempFile(const std::string &name, const std::string &bytes);

// The corpus of real tables (CMake's VRIX_CORPUS folder), or "" when it is
// absent.
std::string CorpusDir();
// Why a test that needs the corpus is skipped, and how to give it.
std::string NoCorpusReason();

// One field descriptor of a table built in code.
struct DbfField {
  std::string name;  // up to 11 bytes are written
  uint8_t width;
  char type = 'C';
};

// A dBase table built in code. Header and record lengths follow from the
// fields unless set; the records follow the descriptors, or the header
// length when that is longer.
struct DbfTable {
  std::vector<DbfField> fields;
  std::vector<std::string> records;  // whole records, flag byte included
  int header_length = -1;            // default: 32 + 32 * fields + 1
  int record_length = -1;            // default: 1 + sum of widths
  bool terminator = true;            // 0x0D after the descriptors
  bool end_marker = true;            // 0x1A after the last record

  // A record of the values, each padded with spaces to its width.
  std::string Record(const std::vector<std::string> &values,
                     bool deleted = false) const;
  // Appends a record of the values.
  DbfTable &Add(const std::vector<std::string> &values, bool deleted = false);
  std::string Bytes() const;
};

// Loads a fresh copy of a built plug-in ("dbfcursor" or "csvcursor")
// through the in-process host; fails the test when it cannot.
std::unique_ptr<inprocess::Plugin> LoadPlugin(const std::string &name);
using inprocess::PluginPath;

// Every row the plug-in yields for path, the host's way; sets *opened.
Rows ReadAll(inprocess::Plugin &plugin, const std::string &path,
             bool *opened = nullptr);
// All column names of an open cursor.
std::vector<std::string> ColumnNames(inprocess::Cursor &cursor);

// Parses one JSON array of strings whose code points are all below 256,
// each standing for the byte of the same number; false when it is not.
bool ParseLatin1JsonArray(const std::string &json, std::vector<std::string> *out);

// The whole contents of a file; "" when it cannot be read.
std::string ReadFile(const std::string &path);

}  // namespace testsupport

#endif
