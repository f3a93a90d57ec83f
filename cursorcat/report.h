// What a run tells on stderr besides its output: the warnings of data the
// reading rules drop, their count for --strict, the counts of a full pass
// (--summary, --info), and the exit code.
#ifndef VRIX_REPORT_H
#define VRIX_REPORT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "checks/csv_checks.h"
#include "checks/dbf_checks.h"
#include "text/table_code_page.h"

namespace cursorcat {

// The warnings given in a run and why a read failed.
class Report {
 public:
  // Prints one warning line and counts it.
  void Warn(const std::string &text);
  // Keeps why a read failed, unless a read failed before.
  void ReadFailed(const std::string &why);
  int warnings() const { return warnings_; }
  const std::string &read_error() const { return read_error_; }
  // The exit code of a run that read the whole file, after saying why a
  // read failed; --strict makes a warning exit 3.
  int ExitCode(const std::string &display_name, bool strict) const;

 private:
  int warnings_ = 0;
  std::string read_error_;
};

// The counts of a full pass over the file by the plug-ins' own readers.
struct FileCounts {
  bool csv = false;  // csv_loss holds them
  bool dbf = false;  // records and header hold them
  CsvLoss csv_loss;
  DbfRecords records;
  DbfHeader header;
};

// "1 byte", "2 bytes": n and the noun, plural unless n is 1.
std::string Count(int64_t n, const char *one, const char *many);

// "row 3, column 2 (NAME)", or "column name 2" for row 0.
std::string Place(int64_t row, int32_t column, const std::vector<std::string> &names);

// Warns of the byte-order mark a CSV file's first bytes start with: a
// UTF-8 one stays in the first value; a UTF-16 or UTF-32 one marks text
// the plug-in reads as bytes, which *page then names for a value that is
// not UTF-8.
void WarnOfByteOrderMark(const std::vector<unsigned char> &bytes, TableCodePage *page,
                         Report *report);

// Warns of a .cpg file beside a table that names no character set
// cursorcat knows, which the code page is then not taken from.
void WarnOfIgnoredCpg(const TableCodePage &page, Report *report);

// Warns of the data the reading rules drop from the file, given a dBase
// table's header (null for a CSV file, or a table without one), with the
// counts in *counts; a CSV file's lines are counted past the end of the
// rows when past_rows is set. Reads the whole file, so a failed read,
// which ended the plug-in's rows too, goes to the report.
void CheckWholeFile(const std::string &file, const std::string &format,
                    const DbfHeader *table, bool past_rows, Report *report,
                    FileCounts *counts);

// The counts of the whole file, as --summary prints them after the rows;
// partial when a read failed.
std::string SummaryText(const FileCounts &counts, bool spooled);

// Prints why writing the output failed; the exit code.
int OutputFailed();

}  // namespace cursorcat

#endif
