// The rows mode: the plug-in's rows through the writer, every row through
// the value checks, then the whole file's warnings.
#include "rows.h"

#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "checks/row_numbers.h"
#include "exit_codes.h"
#include "input/file_access.h"
#include "output/row_writer.h"
#include "output/sink.h"
#include "plugins.h"
#include "progress.h"
#include "report.h"
#include "text/binary_columns.h"

namespace cursorcat {

namespace {

// How printing the rows ended; stopped on request, the rows are done.
enum class PrintEnd { kDone, kNotUtf8, kWriteFailed };

// Which of the rows the cursor yields are printed (--skip, --limit), or,
// with --count, counted instead.
struct RowRange {
  int64_t skip = 0;
  int64_t limit = 0;
  bool count_only = false;
  int64_t taken = 0;  // rows in the range so far

  // Whether row (from 1) is in the range; counts it when it is.
  bool Take(int64_t row) {
    if (row <= skip || taken >= limit) return false;
    taken++;
    return true;
  }
  // Whether no later row can be in the range.
  bool Full() const { return taken >= limit; }
};

// What a dBase table's header tells cursorcat before the rows.
struct TableFacts {
  bool has_header = false;
  DbfHeader header;
  TableCodePage page;  // a table's for JSON without --encoding; a CSV file's mark
};

// The bytes of the file a row stands for, for the progress line: a dBase
// record's length, else its values and the commas and line end between
// them (the quotes and empty lines the reader drops are not counted).
int64_t RowBytes(inprocess::Cursor *cursor, int32_t record_length) {
  if (record_length > 0) return record_length;
  int64_t bytes = 0;
  for (int32_t i = 0, n = cursor->ColumnCount(); i < n; i++)
    bytes += cursor->ColumnValue(i).length + 1;
  return bytes;
}

// Writes the column names as row 0; how that ended.
PrintEnd PrintNames(const std::vector<std::string> &names, RowWriter *writer, bool numbered) {
  writer->BeginRow(0);
  if (numbered) writer->Lead("record");
  for (const std::string &name : names)
    if (!writer->Field(name.data(), static_cast<int32_t>(name.size()))) {
      writer->DropRow();
      return PrintEnd::kNotUtf8;
    }
  return writer->EndRow() ? PrintEnd::kDone : PrintEnd::kWriteFailed;
}

// Prints the column names (row 0) and the rows of an open cursor in range,
// each after its number when numbers is given; the rows out of range only
// go through the value checks. record_length is a dBase table's, for the
// progress line, or 0.
PrintEnd PrintRows(inprocess::Cursor *cursor, bool header, RowWriter *writer,
                   std::vector<std::string> *names, RowRange *range,
                   ProgressMeter *progress, int32_t record_length, RowNumbers *numbers) {
  if (cursor->Definition().column_name) {
    for (int32_t i = 0, n = cursor->ColumnCount(); i < n; i++)
      names->push_back(cursor->ColumnName(i).value_or(""));
    PrintEnd end = header ? PrintNames(*names, writer, numbers != nullptr) : PrintEnd::kDone;
    if (end != PrintEnd::kDone) return end;
  }
  // Past the range, only the value checks need the rest of the rows.
  for (int64_t row = 1; !StopRequested() && !(range->Full() && !writer->ChecksValues()) &&
                        cursor->Next();
       row++) {
    bool print = range->Take(row) && !range->count_only;
    if (progress->on()) progress->Row(RowBytes(cursor, record_length));
    // Every row the cursor yields moves the numbering on, printed or not.
    const int64_t number = numbers ? numbers->Next() : 0;
    if (!print && !writer->ChecksValues()) continue;
    writer->BeginRow(row);
    if (numbers) writer->Lead(std::to_string(number));
    for (int32_t i = 0, n = cursor->ColumnCount(); i < n; i++) {
      inprocess::Value v = cursor->ColumnValue(i);
      if (!writer->Field(v.bytes, v.length)) {
        writer->DropRow();
        return PrintEnd::kNotUtf8;
      }
    }
    if (!print)
      writer->DropRow();
    else if (!writer->EndRow())
      return PrintEnd::kWriteFailed;
  }
  return writer->Flush() ? PrintEnd::kDone : PrintEnd::kWriteFailed;
}

// The header of the dBase table file, read once for the code page, the
// binary fields and the warnings; false when the file cannot be read or
// has no header.
bool ReadTableHeader(const std::string &file, DbfHeader *header,
                     std::vector<unsigned char> *bytes) {
  return FirstRead(file, bytes).empty() && ReadDbfHeader(bytes->data(), bytes->size(), header);
}

// Reads the file's first bytes once: for a dBase table its binary fields,
// a warning when its field descriptors are of another layout, and for JSON
// without --encoding the code page to decode from (or else UTF-8 is
// required); for a CSV file a warning of its byte-order mark.
void ReadTableFacts(const Settings &settings, const Input &input, int32_t columns,
                    TextRule *rule, TableFacts *facts, Report *report) {
  std::vector<unsigned char> bytes;
  facts->has_header =
      settings.format == "dbf" && ReadTableHeader(input.path, &facts->header, &bytes);
  if (settings.format == "csv" && FirstRead(input.path, &bytes).empty())
    WarnOfByteOrderMark(bytes, &facts->page, report);
  if (facts->has_header) {
    rule->binary_widths = BinaryFieldWidths(bytes.data(), bytes.size(), columns);
    std::string layout = OtherDescriptorLayout(facts->header.version);
    if (!layout.empty())
      report->Warn(layout + "; the columns shown follow the 32-byte layout and are likely wrong");
  }
  // JSON is UTF-8: decode from the table's code page, or require UTF-8.
  if (!settings.json || rule->decode) return;
  if (facts->has_header) {
    facts->page = TableEncoding(settings.NameForCpg(), facts->header.language_driver);
    WarnOfIgnoredCpg(facts->page, report);
  }
  const TableCodePage &page = facts->page;
  if (page.known && page.encoding.kind != Encoding::kUtf8) {
    rule->decoder.Open(page.encoding);
    rule->decode = true;
    rule->encoding_name = page.encoding.name + " (from the " + page.source + ")";
  }
  rule->require_utf8 = !rule->decode;
}

// The progress line for this run, from the table's header on.
ProgressMeter ProgressOf(const Settings &settings, const Input &input, const TableFacts &facts) {
  if (!settings.progress) return ProgressMeter();
  ProgressMeter progress = StderrProgress();
  std::error_code ec;
  auto size = std::filesystem::file_size(input.path, ec);
  if (!ec) progress.SetSize(static_cast<int64_t>(size));
  if (facts.has_header) progress.AddBytes(facts.header.header_length);
  return progress;
}

// Prints what --count asks for, the number of rows; how that ended.
PrintEnd PrintCount(int64_t rows) {
  std::string line = std::to_string(rows) + "\n";
  return WriteOutput(line.data(), line.size()) ? PrintEnd::kDone : PrintEnd::kWriteFailed;
}

// After the rows: the warnings of data the reading rules dropped and of
// bytes the decoding replaced, the summary, then a failed read; the exit
// code.
int FinishRun(const Settings &settings, const Input &input, const TableFacts &facts,
              const TextRule &rule, const RowWriter &writer,
              const std::vector<std::string> &names, Report *report) {
  FileCounts counts;
  CheckWholeFile(input.path, settings.format, facts.has_header ? &facts.header : nullptr,
                 false, report, &counts);
  const Replacements &replaced = writer.replaced();
  if (replaced.values > 0)
    report->Warn(Count(replaced.values, "value", "values") + " held bytes that are not " +
                 rule.encoding_name + ", written as U+FFFD; the first is " +
                 Place(replaced.first_row, replaced.first_column, names));
  if (settings.summary)
    fprintf(stderr, "cursorcat: summary of %s:\n%s", settings.DisplayName().c_str(),
            SummaryText(counts, input.spooled).c_str());
  return report->ExitCode(settings.DisplayName(), settings.strict);
}

// The decoding --encoding asks for.
TextRule RuleOf(const Settings &settings) {
  TextRule rule;
  if (!settings.decode) return rule;
  rule.decoder.Open(settings.encoding);
  rule.decode = true;
  rule.encoding_name = settings.encoding.name;
  return rule;
}

}  // namespace

int RunRows(const Settings &settings) {
  auto plugin = LoadPlugin(settings);
  if (!plugin) return kExitNoPlugin;
  const Input input = PrepareInput(settings.file, settings.format);
  if (!input.failure.empty()) {
    fprintf(stderr, "cursorcat: %s\n", input.failure.c_str());
    return kExitFailed;
  }
  auto cursor = OpenInput(plugin.get(), settings, input);
  if (!cursor) return kExitFailed;
  Report report;
  report.ReadFailed(input.read_error);
  TextRule rule = RuleOf(settings);
  TableFacts facts;
  ReadTableFacts(settings, input, cursor->ColumnCount(), &rule, &facts, &report);
  RowNumbers numbers;
  if (settings.row_numbers && !numbers.Open(input.path, settings.format, facts.header)) {
    fprintf(stderr, "cursorcat: cannot open %s again to number its rows\n",
            settings.file.c_str());
    return kExitFailed;
  }
  std::vector<std::string> names;
  RowWriter writer(settings.json ? JsonRows() : CsvRows(), &rule);
  const bool count = settings.mode == Mode::kCount;
  RowRange range{.skip = settings.skip, .limit = settings.limit, .count_only = count};
  ProgressMeter progress = ProgressOf(settings, input, facts);
  PrintEnd end = PrintRows(cursor.get(), settings.header && !count, &writer, &names, &range,
                           &progress, facts.has_header ? facts.header.record_length : 0,
                           settings.row_numbers ? &numbers : nullptr);
  progress.Clear();
  cursor->Close();
  if (end == PrintEnd::kDone && count) end = PrintCount(range.taken);
  if (end == PrintEnd::kNotUtf8) {
    writer.Flush();
    if (!CloseOutput()) return OutputFailed();
    fprintf(stderr, "cursorcat: %s is not UTF-8%s\n",
            Place(writer.row(), writer.column(), names).c_str(), NotUtf8Hint(facts.page).c_str());
    return kExitFailed;
  }
  if (end == PrintEnd::kWriteFailed || !CloseOutput()) return OutputFailed();
  return FinishRun(settings, input, facts, rule, writer, names, &report);
}

}  // namespace cursorcat
