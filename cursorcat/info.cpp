// The facts --info prints: a dBase table's header and fields, a CSV file's
// lines, and the counts of a full pass.
#include "info.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "../csv/csv_scanner.h"
#include "../dbf/dbf_header_facts.h"
#include "checks/csv_quoting.h"
#include "exit_codes.h"
#include "input/file_access.h"
#include "input/spool.h"
#include "output/info_writer.h"
#include "output/sink.h"
#include "report.h"

namespace cursorcat {

namespace {

// "0x03".
std::string Hex(unsigned value) {
  char text[8];
  snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// The facts of a dBase table's header and field list as the plug-in reads
// them, and the character set cursorcat decodes its text with.
void WriteTableInfo(const Settings &settings, const std::vector<unsigned char> &bytes,
                    const DbfHeader &header, InfoWriter *w) {
  const unsigned char *b = bytes.data();
  w->Fact("format", "format", "dBase table");
  w->Fact("version", "version",
          Hex(header.version) + " (" + DBFFindVersion(header.version).name + ")");
  char date[16];
  snprintf(date, sizeof date, "%04d-%02d-%02d", 1900 + b[kDBFUpdateDateAt],
           b[kDBFUpdateDateAt + 1], b[kDBFUpdateDateAt + 2]);
  w->Fact("last update", "last_update", date);
  w->Fact("header length", "header_length", header.header_length);
  w->Fact("record length", "record_length", header.record_length);
  w->Fact("records in the header", "header_records", header.record_count);
  const TableCodePage page = TableEncoding(settings.NameForCpg(), header.language_driver);
  w->Fact("code page", "code_page",
          page.known ? page.encoding.name + " (from the " + page.source + ")"
          : !page.unknown.empty() ? page.unknown + ", which cursorcat cannot decode"
                                  : "none named");
  std::string decode = "none: JSON needs UTF-8 values; CSV keeps the bytes";
  if (settings.decode) decode = settings.encoding.name + " (from --encoding)";
  else if (page.known) decode = page.encoding.name + " for JSON; CSV keeps the bytes";
  w->Fact("decoded with", "decoded_with", decode);
  // Names are decoded as values are for JSON, so the text is UTF-8.
  Decoder names;
  if (settings.decode) names.Open(settings.encoding);
  else if (page.known) names.Open(page.encoding);
  int32_t count =
      DBFCountDescriptors(b, static_cast<uint32_t>(bytes.size()), header.header_length);
  if (count < 0) count = 0;  // the plug-in refuses such a table
  w->Fact("columns the plug-in shows", "columns", count);
  w->Begin("fields, each a column", "fields", true);
  DBFFieldWalk walk;
  for (int32_t i = 0; i < count; i++) {
    DBFFieldPlace place;
    DBFNextField(b, i, header.record_length, &walk, &place);
    int32_t length;
    const char *name = DBFFieldName(b, i, &length);
    std::string text;
    names.Append(name, static_cast<size_t>(length), &text);
    const unsigned char *d = DBFDescriptor(b, i);
    w->BeginItem();
    w->Fact("column", "column", i + 1);
    w->Fact("name", "name", text);
    w->Fact("type", "type", std::string(1, static_cast<char>(d[kDBFTypeByte])));
    w->Fact("width", "width", place.width);
    w->Fact("decimals", "decimals", d[kDBFDecimalsByte]);
    w->Fact("offset", "offset", place.offset);
    w->End();
  }
  w->End();
}

// The facts of a CSV file from its first bytes and the reader's pass.
void WriteCsvInfo(const std::vector<unsigned char> &bytes, const CsvLoss &l, InfoWriter *w) {
  w->Fact("format", "format", "CSV file");
  const ByteOrderMark mark = FindByteOrderMark(bytes.data(), bytes.size());
  w->Fact("byte-order mark", "byte_order_mark", mark.encoding ? mark.encoding : "none");
  w->Begin("line ends", "line_ends", false);
  w->Fact("LF", "lf", l.lf);
  w->Fact("CR LF", "crlf", l.crlf);
  w->Fact("CR", "cr", l.cr);
  w->End();
  w->Fact("widest row, fields", "widest_row", l.widest_row);
  w->Fact("longest line, bytes", "longest_line", l.longest_line);
  w->Fact("lines a standard reader reads otherwise", "other_quoting_lines", l.quoted_lines);
  w->Fact("first of them", "first_other_quoting_line", l.first_quoted_line);
  w->Fact("lines with a quote a standard reader keeps, which rows drop",
          "dropped_quote_lines", l.dropped_quote_lines);
  w->Fact("first of them", "first_dropped_quote_line", l.first_dropped_quote_line);
}

// The counts of a full pass, as --summary gives them.
void WriteCounts(const FileCounts &c, InfoWriter *w) {
  w->Begin("counts of a full pass", "counts", false);
  if (c.dbf) {
    const DbfRecords &r = c.records;
    w->Fact("rows yielded", "rows", r.rows);
    w->Fact("deleted records, no row", "deleted", r.deleted);
    w->Fact("records found", "records", r.records);
    w->Fact("records in the header", "header_records", c.header.record_count);
    w->Fact("record beginning with the end byte 0x1A", "end_byte_record", r.end_byte_record);
    w->Fact("rows from it on", "rows_from_end_byte", r.rows_from_end_byte);
    w->Fact("bytes left over", "bytes_left", r.left_over);
  } else {
    const CsvLoss &l = c.csv_loss;
    w->Fact("rows yielded", "rows", l.rows);
    w->Fact("rows cut at " + std::to_string(kCSVMaxFields) + " fields", "cut_rows", l.cut_lines);
    w->Fact("empty lines, no row", "empty_lines", l.empty_lines);
    w->Fact("line over " + std::to_string(kCSVMaxLine) + " bytes, ending the rows", "long_line",
            l.long_line);
    w->Fact("bytes read", "bytes_read", l.bytes_read);
    w->Fact("bytes left over", "bytes_left", l.bytes_left);
  }
  w->End();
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
  std::string why = FirstRead(input.path, &bytes);
  if (why.empty()) why = RefusalOfFirstRead(bytes, format);
  DbfHeader header;
  if (why.empty() && format == "dbf" && !ReadDbfHeader(bytes.data(), bytes.size(), &header))
    why = "the file has no dBase header";
  if (!why.empty()) {
    fprintf(stderr, "cursorcat: cannot open %s: %s\n", settings.file.c_str(), why.c_str());
    return kExitFailed;
  }
  std::unique_ptr<InfoWriter> w = MakeInfoWriter(settings.json);
  w->Fact("file", "file", settings.file);
  if (format == "dbf") WriteTableInfo(settings, bytes, header, w.get());
  Report report;
  report.ReadFailed(input.read_error);
  FileCounts counts;
  TableCodePage page;
  if (format == "csv") WarnOfByteOrderMark(bytes, &page, &report);
  CheckWholeFile(input.path, format, format == "dbf" ? &header : nullptr, &report, &counts);
  if (format == "csv") WriteCsvInfo(bytes, counts.csv_loss, w.get());
  WriteCounts(counts, w.get());
  const std::string text = w->Finish();
  if (!WriteOutput(text.data(), text.size()) || !CloseOutput()) return OutputFailed();
  return report.ExitCode(settings.DisplayName(), settings.strict);
}

}  // namespace cursorcat
