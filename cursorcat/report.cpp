// The warnings' wording, the summary and the exit code.
#include "report.h"

#include <stdio.h>

#include "../csv/csv_scanner.h"
#include "checks/csv_quoting.h"
#include "exit_codes.h"
#include "input/file_access.h"
#include "output/sink.h"

namespace cursorcat {

namespace {

// Warns of the quotes the rows drop where standard CSV readers keep them.
void WarnOfDroppedQuotes(const CsvLoss &loss, Report *report) {
  const QuotingCounts &q = loss.quoting;
  if (q.dropped_quote_lines == 0) return;
  report->Warn("line " + std::to_string(q.first_dropped_quote_line) +
               " has a quote inside a field, which standard CSV readers keep; rows drop it (" +
               Count(q.dropped_quote_lines, "line", "lines") + ")");
}

// Warns of the lines a CSV file's rules cut, end or split otherwise than
// standard readers.
void WarnOfCsvLoss(const CsvLoss &loss, Report *report) {
  // The tests are independent, so one file can draw several warnings. Each raises the report's
  // count by one however many lines it covers: 500 cut rows still make one warning that names the
  // first of them.
  if (loss.cut_lines > 0)
    report->Warn("line " + std::to_string(loss.first_cut_line) + " has " +
                 std::to_string(loss.first_cut_fields) + " fields; rows keep the first " +
                 std::to_string(kCSVMaxFields) + " (" + Count(loss.cut_lines, "row", "rows") +
                 " cut)");
  if (loss.long_line > 0)
    report->Warn("line " + std::to_string(loss.long_line) + " is longer than " +
                 std::to_string(kCSVMaxLine) + " bytes; the rows end before it");
  if (loss.quoting.lines > 0)
    report->Warn("line " + std::to_string(loss.quoting.first_line) +
                 " has a comma or line end inside quotes, where standard (RFC 4180) "
                 "CSV keeps one field; rows split there (" +
                 Count(loss.quoting.lines, "line", "lines") + ")");
  WarnOfDroppedQuotes(loss, report);
}

// Warns where a table's records are not what its header says: bytes left
// after the last whole record, rows past the 0x1A end byte, a record count
// the file does not hold.
void WarnOfDbfRecords(const DbfRecords &r, const DbfHeader &header, Report *report) {
  // Nothing below applies without a record area. Going on would add a second warning about the
  // record count whenever the header states any records.
  if (r.ends_in_header) {
    report->Warn(EndsInHeader(r, header) + ": no rows");
    return;
  }
  const std::string stated = "the header says " + Count(header.record_count, "record", "records");
  const std::string held = "the file holds " + Count(r.records, "whole record", "whole records");
  const bool disagree = r.records != static_cast<int64_t>(header.record_count);
  // The two counts are told in one warning only. With 10 records stated, 9 whole ones held and 5
  // bytes after them, they stand here in parentheses. When rows follow an end byte, they are left
  // to the next warning instead.
  if (r.left_over > 0)
    report->Warn("the table ends inside a record: " + Count(r.left_over, "byte", "bytes") +
                 " after the last whole record " + (r.left_over == 1 ? "is" : "are") +
                 " no row" +
                 (disagree && r.rows_from_end_byte == 0 ? " (" + stated + ", " + held + ")" : ""));
  // This one gives both counts even when they agree. The branch after it needs left_over to be 0,
  // since otherwise the warning above has already told of the disagreement.
  if (r.rows_from_end_byte > 0)
    report->Warn("the end byte 0x1A begins record " + std::to_string(r.end_byte_record) +
                 ", which the cursor reads as a row, as it does every record after it: " +
                 Count(r.rows_from_end_byte, "row", "rows") + " from there on (" + stated +
                 ", " + held + ")");
  else if (disagree && r.left_over == 0)
    report->Warn(stated + ", " + held + "; the rows are the records the file holds");
}

}  // namespace

// The line goes to stderr at once, so it never mixes with rows on stdout. The count is of calls,
// and ExitCode only asks whether it is above 0.
void Report::Warn(const std::string &text) {
  fprintf(stderr, "cursorcat: warning: %s\n", text.c_str());
  warnings_++;
}

// An empty reason stands for no failure, so callers pass theirs on without testing it. The first
// reason that is not empty stays, whatever comes later.
void Report::ReadFailed(const std::string &why) {
  if (read_error_.empty()) read_error_ = why;
}

// A failed read outranks warnings and strict. Call this after the last check that can warn or
// report a failed read, and once per run, since each call prints the reason again.
int Report::ExitCode(const std::string &display_name, bool strict) const {
  if (!read_error_.empty()) {
    fprintf(stderr, "cursorcat: cannot read %s: %s\n", display_name.c_str(),
            read_error_.c_str());
    return kExitFailed;
  }
  return strict && warnings_ > 0 ? kExitWarned : kExitOk;
}

// Only 1 takes the singular, so 0 gives "0 lines".
std::string Count(int64_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Place(int64_t row, int32_t column, const std::vector<std::string> &names) {
  std::string where = row == 0 ? "column name " + std::to_string(column)
                               : "row " + std::to_string(row) + ", column " +
                                     std::to_string(column);
  // Columns count from 1 and names from 0: column 2 shows names[1]. A column past the names, or a
  // table without any, is told by its number alone.
  if (row > 0 && column >= 1 && static_cast<size_t>(column) <= names.size())
    where += " (" + names[column - 1] + ")";
  return where;
}

void WarnOfByteOrderMark(const std::vector<unsigned char> &bytes, TableCodePage *page,
                         Report *report) {
  ByteOrderMark mark = FindByteOrderMark(bytes.data(), bytes.size());
  if (mark.encoding == nullptr) return;
  // Making a string compares the text; == on two character pointers would compare their addresses.
  if (std::string(mark.encoding) == "UTF-8") {
    report->Warn("the file starts with a UTF-8 byte-order mark, which standard CSV readers "
                 "drop; rows keep it at the start of the first value");
    return;
  }
  // Set only for a mark other than UTF-8's, as the row run later hands the page to the hint it
  // prints when a value is not UTF-8.
  page->wide_mark = mark.encoding;
  report->Warn("the file is " + page->wide_mark +
               ", as its byte-order mark says; the plug-in reads bytes and splits at 0x2C "
               "bytes, so rows hold the file's bytes, not its text");
}

void WarnOfIgnoredCpg(const TableCodePage &page, Report *report) {
  if (!page.cpg_ignored) return;
  std::string name;
  // The name is text from a file, so it is escaped before it goes into a message.
  Decoder().AppendEscaped(page.cpg_text.data(), page.cpg_text.size(), &name);
  const std::string names =
      name.empty() ? "no character set" : "'" + name + "', which cursorcat does not know";
  report->Warn("the " + page.cpg_file + " file names " + names + "; it is ignored");
}

void CheckWholeFile(const std::string &file, const std::string &format,
                    const DbfHeader *table, bool past_rows, Report *report,
                    FileCounts *counts) {
  if (format == "csv") {
    CsvLoss &loss = counts->csv_loss;
    // A scan that failed midway still counts as done here, so the summary can show its partial
    // counts. A false result without a reason leaves csv unset, and the summary then has no CSV
    // lines.
    counts->csv = ScanCsvLoss(file, past_rows, &loss) || !loss.read_error.empty();
    report->ReadFailed(loss.read_error);
    WarnOfCsvLoss(loss, report);
    return;
  }
  if (table == nullptr) {
    // With no header there are no records to count, so the file is read only to learn whether a
    // read fails. That is needless once a failure is known.
    if (report->read_error().empty()) report->ReadFailed(ReadThrough(file));
    return;
  }
  counts->header = *table;
  counts->dbf = ScanDbfRecords(file, *table, &counts->records) ||
                !counts->records.read_error.empty();
  // Kept before the test below, which also sees a failure reported earlier in the run.
  report->ReadFailed(counts->records.read_error);
  // After a failed read the walk is partial, and the read error says so.
  if (counts->dbf && report->read_error().empty())
    WarnOfDbfRecords(counts->records, *table, report);
}

// Empty when neither flag is set, as for a table without a header.
std::string SummaryText(const FileCounts &c, bool spooled) {
  std::string text;
  auto line = [&](const std::string &what, const std::string &value) {
    text += "  " + what + ": " + value + "\n";
  };
  if (c.dbf) {
    const DbfRecords &r = c.records;
    line("rows yielded", std::to_string(r.rows));
    line("deleted records, no row", std::to_string(r.deleted));
    line("records found", std::to_string(r.records) + " (the header says " +
                              std::to_string(c.header.record_count) + ")");
    if (r.end_byte_record > 0)
      line("rows from the end byte 0x1A on", std::to_string(r.rows_from_end_byte) +
                                                  " (from record " +
                                                  std::to_string(r.end_byte_record) + ")");
    line("bytes left over", r.ends_in_header ? "none: " + EndsInHeader(r, c.header)
                                             : std::to_string(r.left_over));
  } else if (c.csv) {
    const CsvLoss &l = c.csv_loss;
    line("rows yielded", std::to_string(l.rows));
    line("rows cut at " + std::to_string(kCSVMaxFields) + " fields", std::to_string(l.cut_lines));
    line("empty lines, no row", std::to_string(l.empty_lines));
    std::string dropped = "none";
    if (l.long_line > 0)
      dropped = "line " + std::to_string(l.long_line) + " (over " +
                std::to_string(kCSVMaxLine) + " bytes) and every line after it";
    line("lines dropped", dropped);
    // A failed read is tested first because it makes the number unreliable in every case. For a
    // spooled stream with an overlong line, the number would leave out what was never read.
    std::string left = std::to_string(l.bytes_left);
    if (!l.read_error.empty()) left = "not known: a read failed";
    else if (spooled && l.long_line > 0) left = "the rest of the stream, not read";
    line("bytes left over", left);
  }
  return text;
}

// The reason is that of the first failed write, even when closing the output failed after it.
int OutputFailed() {
  fprintf(stderr, "cursorcat: cannot write output: %s\n", OutputError().c_str());
  return kExitFailed;
}

}  // namespace cursorcat
