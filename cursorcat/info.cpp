// The --info mode: reads the file's first bytes, writes the facts of the
// file, of its table header or CSV lines and of a full pass, in that
// order, and gives the exit code; the facts themselves are made in facts/.
#include "info.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "checks/dbf_checks.h"
#include "exit_codes.h"
#include "facts/counts.h"
#include "facts/csv_facts.h"
#include "facts/file_facts.h"
#include "facts/table_facts.h"
#include "input/file_access.h"
#include "input/spool.h"
#include "output/info_writer.h"
#include "output/sink.h"
#include "report.h"

namespace cursorcat {

namespace {

// The facts of a dBase table's header, with the warning of an ignored
// .cpg file; refusal is "" for a table the plug-in opens.
void WriteTableInfo(const Settings &settings, const std::vector<unsigned char> &bytes,
                    const std::string &refusal, Report *report, InfoWriter *w) {
  const TableCodePage page = WriteTableFacts(bytes, refusal, settings.NameForCpg(),
                                             settings.decode ? &settings.encoding : nullptr, w);
  WarnOfIgnoredCpg(page, report);
}

// The counts of a full pass, as --summary gives them.
void WriteCounts(const FileCounts &c, bool spooled, InfoWriter *w) {
  w->Begin("counts of a full pass", "counts", false);
  if (c.dbf) WriteTableCounts(c.records, c.header, w);
  else WriteCsvCounts(c.csv_loss, spooled, w);
  w->End();
}

// The CSV facts and the counts of a full pass over a file the plug-in
// opens, with the warnings of every run.
void WriteCountedInfo(const Settings &settings, const Input &input,
                      const std::vector<unsigned char> &bytes, Report *report, InfoWriter *w) {
  const std::string &format = settings.format;
  DbfHeader header;
  const bool table = format == "dbf" && ReadDbfHeader(bytes.data(), bytes.size(), &header);
  TableCodePage page;
  if (format == "csv") WarnOfByteOrderMark(bytes, &page, report);
  FileCounts counts;
  CheckWholeFile(input.path, format, table ? &header : nullptr, true, report, &counts);
  if (format == "csv") WriteCsvFacts(bytes, counts.csv_loss, w);
  WriteCounts(counts, input.spooled, w);
}

// Says why the file cannot be opened; the exit code.
int CannotOpen(const Settings &settings, const std::string &why) {
  fprintf(stderr, "cursorcat: cannot open %s: %s\n", settings.file.c_str(), why.c_str());
  return kExitFailed;
}

}  // namespace

int RunInfo(const Settings &settings) {
  const std::string &format = settings.format;
  const Input input = PrepareInput(settings.file, format);
  if (!input.failure.empty()) {
    fprintf(stderr, "cursorcat: %s\n", input.failure.c_str());
    return kExitFailed;
  }
  std::vector<unsigned char> bytes;
  const std::string problem = FirstRead(input.path, &bytes);
  if (!problem.empty()) return CannotOpen(settings, problem);
  // A table whose header the plug-in refuses still has the facts it holds.
  const std::string refusal = format == "dbf" ? DbfRefusal(bytes.data(), bytes.size()) : "";
  const bool refused_table = !refusal.empty();
  std::unique_ptr<InfoWriter> w = MakeInfoWriter(settings.json);
  w->Fact("file", "file", Text(settings.file));
  w->Fact("format", "format", Text(format == "dbf" ? "dBase table" : "CSV file"));
  WriteFileFacts(input, w.get());
  Report report;
  report.ReadFailed(input.read_error);
  if (format == "dbf")
    WriteTableInfo(settings, bytes, refusal, &report, w.get());
  if (refused_table) w->Fact("counts of a full pass", "counts", None());
  else WriteCountedInfo(settings, input, bytes, &report, w.get());
  const std::string text = w->Finish();
  if (!WriteOutput(text.data(), text.size()) || !CloseOutput()) return OutputFailed();
  if (refused_table) return CannotOpen(settings, DbfNotAccepted(refusal));
  return report.ExitCode(settings.DisplayName(), settings.strict);
}

}  // namespace cursorcat
