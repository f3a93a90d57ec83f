// The facts --info prints: the file's size and end, a dBase table's header
// and fields (of a table the plug-in refuses too, as far as its bytes go),
// a CSV file's lines, and the counts of a full pass.
#include "info.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../csv/csv_scanner.h"
#include "../dbf/dbf_header_facts.h"
#include "../dbf/dbf_records.h"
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

// An optional number: None() when there is none.
template <typename T>
InfoValue NumberOr(const std::optional<T> &n) {
  return n ? Number(static_cast<int64_t>(*n)) : None();
}

// A line number counted from 1, 0 standing for none.
InfoValue LineOr(int64_t line) { return line > 0 ? Number(line) : None(); }

// The header facts a table's first read holds, each only when the read
// reaches its bytes: a file the plug-in refuses may be shorter than a
// header.
struct HeaderFacts {
  std::optional<unsigned char> version;
  std::optional<unsigned> year, month, day;  // of the last update
  std::optional<uint32_t> record_count;
  std::optional<int32_t> header_length;
  std::optional<int32_t> record_length;
  std::optional<unsigned char> language_driver;
};

// Reads the header facts from the first count bytes: the numbers are
// taken from a header padded with zeros, and kept where the bytes were
// there.
HeaderFacts ReadHeaderFacts(const std::vector<unsigned char> &bytes, size_t count) {
  count = std::min(count, bytes.size());
  unsigned char head[kDBFHeaderSize] = {};
  std::copy_n(bytes.begin(), std::min<size_t>(count, kDBFHeaderSize), head);
  const DBFHeaderNumbers numbers = DBFCheckOpen(head, kDBFHeaderSize).numbers;
  auto holds = [&](size_t at, size_t width) { return count >= at + width; };
  HeaderFacts f;
  if (holds(kDBFVersionByte, 1)) f.version = head[kDBFVersionByte];
  if (holds(kDBFUpdateDateAt, 3)) {
    f.year = 1900 + head[kDBFUpdateDateAt];
    f.month = head[kDBFUpdateDateAt + 1];
    f.day = head[kDBFUpdateDateAt + 2];
  }
  if (holds(kDBFRecordCountAt, 4)) f.record_count = DBFRecordCount(head);
  if (holds(kDBFHeaderLengthAt, 2)) f.header_length = numbers.header_length;
  if (holds(kDBFRecordLengthAt, 2)) f.record_length = numbers.record_length;
  if (holds(kDBFLanguageDriverByte, 1)) f.language_driver = head[kDBFLanguageDriverByte];
  return f;
}

// Whether year-month-day is a day of the calendar.
bool IsDate(unsigned year, unsigned month, unsigned day) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The date of the last update, flagged when the bytes make no date.
void WriteUpdateDate(const HeaderFacts &f, InfoWriter *w) {
  if (!f.year) {
    w->Fact("last update", "last_update", None());
    w->Fact("", "last_update_is_date", None());
    return;
  }
  char date[32];
  snprintf(date, sizeof date, "%04u-%02u-%02u", *f.year, *f.month, *f.day);
  const bool is_date = IsDate(*f.year, *f.month, *f.day);
  w->Fact("last update", "last_update",
          Worded(Text(date), std::string(date) + (is_date ? "" : ", which is no date")));
  w->Fact("", "last_update_is_date", JsonOnly(Flag(is_date)));
}

// Bytes of the file as text: those the decoder does not decode, and
// control characters, as \xHH, followed in the text output by a word
// saying why.
InfoValue Escaped(const Decoder &decoder, const std::string &charset, const char *bytes,
                  size_t length) {
  std::string text;
  const Escapes e = decoder.AppendEscaped(bytes, length, &text);
  std::string why;
  if (e.undecoded > 0) why = "not " + charset;
  if (e.controls > 0)
    why += std::string(why.empty() ? "" : ", ") +
           (e.controls == 1 ? "a control byte" : "control bytes");
  return Worded(Text(text), why.empty() ? text : text + " (\\xHH: " + why + ")");
}

// The size of the file, whether it was read to its end and whether it
// ends with the 0x1A end byte; a stream whose copy stopped where the rows
// end has neither size nor end byte.
void WriteFileFacts(const Input &input, InfoWriter *w) {
  FileEnd end;
  const bool known = !input.cut && ReadFileEnd(input.path, &end);
  w->Fact("file size, bytes", "file_size", known ? Number(end.size) : None());
  w->Fact("read", "read_whole_file",
          input.cut ? Worded(Flag(false), "the stream as far as its rows go, not to its end; "
                                          "the facts are of the bytes read")
                    : JsonOnly(Flag(true)));
  w->Fact("ends with the end byte 0x1A", "ends_with_end_byte",
          known ? Flag(end.has_last && end.last == kDBFEndOfFileByte) : None());
}

// The name of a version byte, or null for one no writer we know uses.
const char *KnownVersionName(unsigned char version) {
  const char *name = DBFFindVersion(version).name;
  return strcmp(name, "unknown") == 0 ? nullptr : name;
}

// The version byte: a number and its name in JSON, one line of text.
void WriteVersion(const HeaderFacts &f, InfoWriter *w) {
  const char *name = f.version ? KnownVersionName(*f.version) : nullptr;
  w->Fact("version", "version",
          f.version ? Worded(Number(*f.version),
                             Hex(*f.version) + " (" + (name ? name : "unknown") + ")")
                    : None());
  w->Fact("", "version_name", JsonOnly(name ? Text(name) : None()));
}

// The character set the table names and what the text is decoded with;
// the decoder of its names.
Decoder WriteCodePage(const Settings &settings, const HeaderFacts &f, Report *report,
                      InfoWriter *w, std::string *charset) {
  const unsigned char driver = f.language_driver.value_or(0);
  Encoding named;
  const std::string driven = driver == 0 ? "none"
                             : EncodingFromLanguageDriver(driver, &named)
                                 ? named.name
                                 : "a code page cursorcat cannot decode";
  w->Fact("language driver", "language_driver",
          f.language_driver ? Worded(Number(driver), Hex(driver) + " (" + driven + ")") : None());
  const TableCodePage page = TableEncoding(settings.NameForCpg(), driver);
  WarnOfIgnoredCpg(page, report);
  const bool cpg = !page.cpg_file.empty();
  const InfoValue cpg_text =
      Escaped(Decoder(), "UTF-8", page.cpg_text.data(), page.cpg_text.size());
  w->Fact(".cpg file", "cpg_file",
          cpg ? Worded(Text(page.cpg_file),
                       page.cpg_file + ", naming '" + cpg_text.text + "'" +
                           (page.cpg_ignored ? ", which cursorcat does not know: ignored" : ""))
              : None());
  w->Fact("", "cpg_text", JsonOnly(cpg ? cpg_text : None()));
  w->Fact("code page", "code_page",
          page.known ? Worded(Text(page.encoding.name),
                              page.encoding.name + " (from the " + page.source + ")")
                     : Worded(None(), cpg || driver != 0 ? "none cursorcat can decode"
                                                         : "none named"));
  w->Fact("", "code_page_source",
          JsonOnly(!page.known     ? None()
                   : page.from_cpg ? Text("cpg file")
                                   : Text("language driver")));
  Decoder names;
  *charset = "UTF-8";
  InfoValue with = Worded(None(), "none: JSON needs UTF-8 values; CSV keeps the bytes");
  const char *source = nullptr;
  if (settings.decode) {
    names.Open(settings.encoding);
    *charset = settings.encoding.name;
    with = Worded(Text(*charset), *charset + " (from --encoding)");
    source = "--encoding";
  } else if (page.known) {
    names.Open(page.encoding);
    *charset = page.encoding.name;
    with = Worded(Text(*charset), *charset + " for JSON; CSV keeps the bytes");
    source = "code page";
  }
  w->Fact("decoded with", "decoded_with", with);
  w->Fact("", "decoded_with_source", JsonOnly(source ? Text(source) : None()));
  return names;
}

// The number of whole field descriptors the first read holds, as the
// plug-in counts them, or as many as there are before the read ends.
int32_t ReadableDescriptors(const std::vector<unsigned char> &bytes, int32_t header_length) {
  const uint32_t count = static_cast<uint32_t>(bytes.size());
  const int32_t fields = DBFCountDescriptors(bytes.data(), count, header_length);
  if (fields >= 0) return fields;
  if (count < kDBFHeaderSize) return 0;
  return static_cast<int32_t>((count - kDBFHeaderSize) / kDBFDescriptorSize);
}

// Each field as the plug-in reads it: column number, name, type letter,
// width, decimals and offset in the record; names and type letters in
// the character set the text is decoded with.
void WriteFields(const std::vector<unsigned char> &bytes, const HeaderFacts &f, bool refused,
                 const Decoder &names, const std::string &charset, InfoWriter *w) {
  const unsigned char *b = bytes.data();
  if (!f.header_length) {
    w->Fact("columns the plug-in shows", "columns", None());
    w->Fact("fields", "fields", None());
    return;
  }
  const int32_t count = ReadableDescriptors(bytes, *f.header_length);
  w->Fact("columns the plug-in shows", "columns", refused ? None() : Number(count));
  w->Begin(refused ? "fields" : "fields, each a column", "fields", true);
  DBFFieldWalk walk;
  for (int32_t i = 0; i < count; i++) {
    DBFFieldPlace place;
    DBFNextField(b, i, f.record_length.value_or(0), &walk, &place);
    int32_t length;
    const char *name = DBFFieldName(b, i, &length);
    const unsigned char *d = DBFDescriptor(b, i);
    w->BeginItem();
    w->Fact("column", "column", Number(i + 1));
    w->Fact("name", "name", Escaped(names, charset, name, static_cast<size_t>(length)));
    w->Fact("type", "type",
            Escaped(names, charset, reinterpret_cast<const char *>(d + kDBFTypeByte), 1));
    w->Fact("width", "width", Number(place.width));
    w->Fact("decimals", "decimals", Number(d[kDBFDecimalsByte]));
    w->Fact("offset", "offset", Number(place.offset));
    w->End();
  }
  w->End();
}

// The version byte of dBase II tables, whose 8-byte header holds its
// numbers elsewhere than the 32-byte one.
const unsigned char kDBaseIIVersion = 0x02;

// The facts of a dBase table's header and field list as the plug-in reads
// them, and the character set cursorcat decodes its text with; for a table
// the plug-in refuses, those its bytes hold and the reason. The field list
// of a refused table of another descriptor layout is not read as 32-byte
// ones, nor the header of a refused dBase II table as a 32-byte one.
void WriteTableInfo(const Settings &settings, const std::vector<unsigned char> &bytes,
                    const std::string &refusal, Report *report, InfoWriter *w) {
  const bool refused = !refusal.empty();
  const bool dbase2 = refused && !bytes.empty() && bytes[kDBFVersionByte] == kDBaseIIVersion;
  const HeaderFacts f = ReadHeaderFacts(bytes, dbase2 ? 1 : bytes.size());
  WriteVersion(f, w);
  WriteUpdateDate(f, w);
  w->Fact("header length", "header_length", NumberOr(f.header_length));
  w->Fact("record length", "record_length", NumberOr(f.record_length));
  w->Fact("records in the header", "header_records", NumberOr(f.record_count));
  std::string charset;
  const Decoder names = WriteCodePage(settings, f, report, w, &charset);
  if (refused && !OtherDescriptorLayout(f.version.value_or(0)).empty()) {
    w->Fact("columns the plug-in shows", "columns", None());
    w->Fact("fields", "fields", None());
  } else {
    WriteFields(bytes, f, refused, names, charset, w);
  }
  w->Fact("refused by the plug-in", "refused", refused ? Text(refusal) : None());
}

// The facts of a CSV file's lines, over every byte of the file.
void WriteCsvInfo(const std::vector<unsigned char> &bytes, const CsvLoss &l, InfoWriter *w) {
  const ByteOrderMark mark = FindByteOrderMark(bytes.data(), bytes.size());
  w->Fact("byte-order mark", "byte_order_mark",
          mark.encoding ? Text(mark.encoding) : Worded(None(), "none"));
  const CsvLines &f = l.file;
  w->Fact("lines", "lines", Number(f.lines));
  w->Begin("line ends", "line_ends", false);
  w->Fact("LF", "lf", Number(f.lf));
  w->Fact("CR LF", "crlf", Number(f.crlf));
  w->Fact("CR", "cr", Number(f.cr));
  w->End();
  w->Fact("widest row, fields", "widest_row", Number(f.widest_row));
  w->Fact("longest line, bytes", "longest_line", Number(f.longest_line));
  w->Fact("lines a standard reader reads otherwise", "other_quoting_lines",
          Number(f.quoting.lines));
  w->Fact("first of them", "first_other_quoting_line", LineOr(f.quoting.first_line));
  w->Fact("lines with a quote a standard reader keeps, which rows drop",
          "dropped_quote_lines", Number(f.quoting.dropped_quote_lines));
  w->Fact("first of them", "first_dropped_quote_line",
          LineOr(f.quoting.first_dropped_quote_line));
}

// Where a CSV file's rows end: at the end of the file, before a line over
// 8191 bytes, or where a read failed (a read failing past that line ends
// only the facts).
void WriteRowsEnd(const CsvLoss &l, InfoWriter *w) {
  const char *why = l.long_line > 0           ? "long line"
                    : !l.read_error.empty()   ? "read failed"
                                              : "end of file";
  std::string text = "at the end of the file";
  if (l.long_line > 0)
    text = "before line " + std::to_string(l.long_line) + ", which is longer than " +
           std::to_string(kCSVMaxLine) + " bytes";
  else if (!l.read_error.empty())
    text = "where a read failed, after line " + std::to_string(l.file.lines);
  w->Fact("rows end", "rows_end", Worded(Text(why), text));
  w->Fact("", "long_line", JsonOnly(LineOr(l.long_line)));
}

// The counts of a full pass, as --summary gives them.
void WriteCounts(const FileCounts &c, bool spooled, InfoWriter *w) {
  w->Begin("counts of a full pass", "counts", false);
  if (c.dbf) {
    const DbfRecords &r = c.records;
    w->Fact("rows yielded", "rows", Number(r.rows));
    w->Fact("deleted records, no row", "deleted", Number(r.deleted));
    w->Fact("records found", "records", Number(r.records));
    w->Fact("records in the header", "header_records", Number(c.header.record_count));
    w->Fact("record beginning with the end byte 0x1A", "end_byte_record",
            LineOr(r.end_byte_record));
    w->Fact("rows from it on", "rows_from_end_byte",
            r.end_byte_record > 0 ? Number(r.rows_from_end_byte) : None());
    w->Fact("bytes left over", "bytes_left",
            r.ends_in_header ? Worded(None(), "none: " + EndsInHeader(r, c.header))
                             : Number(r.left_over));
    w->Fact("", "ends_inside_header", JsonOnly(Flag(r.ends_in_header)));
  } else {
    const CsvLoss &l = c.csv_loss;
    w->Fact("rows yielded", "rows", Number(l.rows));
    w->Fact("rows cut at " + std::to_string(kCSVMaxFields) + " fields", "cut_rows",
            Number(l.cut_lines));
    w->Fact("empty lines before the rows end, no row", "empty_lines", Number(l.empty_lines));
    WriteRowsEnd(l, w);
    w->Fact("bytes up to where the rows end", "bytes_read", Number(l.bytes_read));
    const bool known = l.read_error.empty() && !(spooled && l.long_line > 0);
    w->Fact("bytes left over", "bytes_left",
            known ? Number(l.bytes_left)
                  : Worded(None(), l.read_error.empty() ? "the rest of the stream, not read"
                                                        : "not known: a read failed"));
  }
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
  if (format == "csv") WriteCsvInfo(bytes, counts.csv_loss, w);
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
  const std::string why = problem.empty() ? RefusalOfFirstRead(bytes, format) : problem;
  // A table whose header the plug-in refuses still has the facts it holds.
  const bool refused_table = problem.empty() && !why.empty();
  if (!why.empty() && !refused_table) return CannotOpen(settings, why);
  std::unique_ptr<InfoWriter> w = MakeInfoWriter(settings.json);
  w->Fact("file", "file", Text(settings.file));
  w->Fact("format", "format", Text(format == "dbf" ? "dBase table" : "CSV file"));
  WriteFileFacts(input, w.get());
  Report report;
  report.ReadFailed(input.read_error);
  if (format == "dbf")
    WriteTableInfo(settings, bytes, refused_table ? DbfRefusal(bytes.data(), bytes.size()) : "",
                   &report, w.get());
  if (refused_table) w->Fact("counts of a full pass", "counts", None());
  else WriteCountedInfo(settings, input, bytes, &report, w.get());
  const std::string text = w->Finish();
  if (!WriteOutput(text.data(), text.size()) || !CloseOutput()) return OutputFailed();
  if (refused_table) return CannotOpen(settings, why);
  return report.ExitCode(settings.DisplayName(), settings.strict);
}

}  // namespace cursorcat
