// cursorcat: prints every row a plug-in cursor yields for a file, the way
// the host application would see them, as CSV or as JSON lines.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <sys/stat.h>
#endif

#include "../csv/csv_scanner.h"
#include "binary_columns.h"
#include "csv_quoting.h"
#include "file_checks.h"
#include "input_spool.h"
#include "inprocess_host.h"
#include "progress.h"
#include "text_encoding.h"

#ifndef VRIX_VERSION
#define VRIX_VERSION "unknown"
#endif
#ifndef VRIX_PLUGIN_DIR_FROM_BIN
#define VRIX_PLUGIN_DIR_FROM_BIN "../lib/vrixcursors"
#endif

namespace {

using cursorcat::Encoding;

// Exit codes.
enum {
  kExitOk = 0,
  kExitFailed = 1,    // cannot open, read, decode or write
  kExitUsage = 2,     // bad command line
  kExitWarned = 3,    // --strict and data the reading rules dropped
  kExitNoPlugin = 4,  // the plug-in cannot be loaded
  kGoOn = -1,         // no exit yet
};

const char kUsage[] =
    "usage: cursorcat [options] FILE\n"
    "\n"
    "Opens FILE through the dbfcursor or csvcursor plug-in, as the host\n"
    "application does, and prints every row the cursor yields.\n"
    "\n"
    "FILE may be - for standard input; that, a pipe, a FIFO or a device is\n"
    "first copied to a temporary file (in TMPDIR, else /tmp; on Windows in\n"
    "the temporary folder), removed when cursorcat ends.\n"
    "\n"
    "The plug-in is chosen by the file's extension (.dbf or .csv, in any\n"
    "case) unless --format says otherwise. Output is CSV with standard\n"
    "quoting (a value holding a comma, quote, CR or LF is quoted, quotes\n"
    "doubled); a dBase table's column names form the first line. CSV output\n"
    "keeps the cursor's bytes as they stand unless --encoding is given.\n"
    "JSON output is always UTF-8: values are decoded from --encoding, else\n"
    "from the code page a dBase table names (its language-driver byte or a\n"
    ".cpg file beside it), else they must be UTF-8 already.\n"
    "\n"
    "options:\n"
    "  --format dbf|csv     read FILE as a dBase table or a CSV file\n"
    "  --json               print one JSON array of strings per line\n"
    "  --encoding NAME      decode values from NAME (cp1252, cp850, latin1,\n"
    "                       ISO-8859-2, GBK, ...) into UTF-8\n"
    "  --list-encodings     print the names --encoding takes, a line a set\n"
    "  --latin1             short for --encoding=latin1\n"
    "  --no-header          leave out a dBase table's column names\n"
    "  --row-numbers        begin each row with its record number (dBase:\n"
    "                       from 1, deleted records counted; column name\n"
    "                       \"record\") or line number (CSV: from 1, CR, LF\n"
    "                       or CR LF ending a line)\n"
    "  --summary            after the rows, print the file's counts on stderr\n"
    "  --info               print the file's facts and counts, not its rows\n"
    "                       (with --json as one JSON object)\n"
    "  --strict             exit with 3 when a warning says data was dropped\n"
    "  --count              print the number of rows instead of the rows\n"
    "  --skip N, --limit N  leave out the first N rows; print at most N rows\n"
    "                       (the warnings and the exit code are as without them)\n"
    "  --no-progress        no progress line; one shows on stderr, when it is a\n"
    "                       terminal, after a second of reading rows\n"
    "  --plugin-dir DIR     where the plug-ins are (default: beside cursorcat,\n"
    "                       else " VRIX_PLUGIN_DIR_FROM_BIN " from its folder)\n"
    "  --version            print the version\n"
    "  --help               show this text\n"
    "\n"
    "A dBase table's binary fields (FoxPro integer, currency, datetime,\n"
    "double, memo pointers, _NullFlags) are written as hex in JSON.\n"
    "\n"
    "An option's value may follow it or an '='; -- ends the options. Exit\n"
    "codes: 0 done, 1 the file cannot be opened, read or decoded, or the\n"
    "output cannot be written, 2 a bad command line, 3 --strict and a\n"
    "warning, 4 the plug-in cannot be loaded.\n";

struct Options {
  std::string file;
  std::string format;
  std::string plugin_dir;
  std::string encoding;  // as given; "" for none
  bool json = false;
  bool header = true;
  bool no_header_given = false;
  bool strict = false;
  bool list_encodings = false;
  bool count = false;
  bool progress = true;
  int64_t skip = 0;
  int64_t limit = std::numeric_limits<int64_t>::max();
  bool row_numbers = false;
  bool summary = false;
  bool info = false;
};

// Lower-case copy of text.
std::string Lower(std::string text) {
  for (char &c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether arg is the value option name, given as "NAME=VALUE" or as "NAME"
// followed by the value; takes the value and moves past it. An empty value
// is a missing one.
bool ValueOption(const char *name, int argc, char **argv, int *i,
                 std::string *value, bool *missing) {
  std::string arg = argv[*i];
  size_t n = strlen(name);
  if (arg.compare(0, n, name) != 0) return false;
  if (arg.size() == n) {
    if (*i + 1 < argc) *value = argv[++*i];
  } else if (arg[n] == '=') {
    *value = arg.substr(n + 1);
  } else {
    return false;
  }
  *missing = value->empty();
  return true;
}

// Takes the value of --skip or --limit, a count of rows written in digits
// (one too large for any file is as good as no limit); false, with a
// message printed, for anything else.
bool TakeRowCount(const std::string &option, const std::string &value, int64_t *count) {
  if (value.find_first_not_of("0123456789") != std::string::npos) {
    fprintf(stderr, "cursorcat: %s takes a number of rows, 0 or more, not '%s'\n",
            option.c_str(), value.c_str());
    return false;
  }
  const int64_t most = std::numeric_limits<int64_t>::max();
  *count = 0;
  for (char digit : value)
    *count = *count > (most - (digit - '0')) / 10 ? most : *count * 10 + (digit - '0');
  return true;
}

// Takes a FILE operand; false, with a message printed, for a second one.
bool TakeFile(const std::string &arg, Options *o) {
  if (!o->file.empty()) {
    fprintf(stderr, "cursorcat: one FILE only; see --help\n");
    return false;
  }
  o->file = arg;
  return true;
}

// Takes --row-numbers, --summary and --info; false for any other argument.
bool TakeReportFlag(const std::string &arg, Options *o) {
  bool *flag = arg == "--row-numbers" ? &o->row_numbers
               : arg == "--summary"   ? &o->summary
               : arg == "--info"      ? &o->info
                                      : nullptr;
  if (flag) *flag = true;
  return flag != nullptr;
}

// Parses the command line; false, with a message printed, on a bad option.
bool ParseOptions(int argc, char **argv, Options *o, bool *help, bool *version) {
  bool latin1 = false, options_ended = false;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i], value;
    bool missing = false;
    if (options_ended) {
      if (!TakeFile(arg, o)) return false;
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      *help = true;
      return true;
    } else if (arg == "--version") {
      *version = true;
      return true;
    } else if (arg == "--list-encodings") {
      o->list_encodings = true;
      return true;
    } else if (arg == "--json") {
      o->json = true;
    } else if (arg == "--latin1") {
      latin1 = true;
    } else if (arg == "--no-header") {
      o->header = false;
      o->no_header_given = true;
    } else if (arg == "--strict") {
      o->strict = true;
    } else if (arg == "--count") {
      o->count = true;
    } else if (arg == "--no-progress") {
      o->progress = false;
    } else if (TakeReportFlag(arg, o)) {
    } else if (ValueOption("--skip", argc, argv, &i, &value, &missing) ||
               ValueOption("--limit", argc, argv, &i, &value, &missing)) {
      bool skip = arg.compare(0, 6, "--skip") == 0;
      if (!missing && !TakeRowCount(skip ? "--skip" : "--limit", value,
                                    skip ? &o->skip : &o->limit))
        return false;
    } else if (ValueOption("--format", argc, argv, &i, &value, &missing)) {
      o->format = Lower(value);
      if (!missing && o->format != "dbf" && o->format != "csv") {
        fprintf(stderr, "cursorcat: unknown format '%s' (dbf or csv)\n", value.c_str());
        return false;
      }
    } else if (ValueOption("--encoding", argc, argv, &i, &value, &missing)) {
      o->encoding = value;
    } else if (ValueOption("--plugin-dir", argc, argv, &i, &value, &missing)) {
      o->plugin_dir = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      fprintf(stderr, "cursorcat: unknown option '%s'; see --help\n", arg.c_str());
      return false;
    } else if (!TakeFile(arg, o)) {
      return false;
    }
    if (missing) {
      fprintf(stderr, "cursorcat: %s needs a value; see --help\n",
              arg.substr(0, arg.find('=')).c_str());
      return false;
    }
  }
  if (latin1) {
    Encoding given;
    if (!o->encoding.empty() &&
        !(cursorcat::ParseEncodingName(o->encoding, &given) &&
          given.kind == Encoding::kLatin1)) {
      fprintf(stderr, "cursorcat: --latin1 and --encoding=%s disagree\n",
              o->encoding.c_str());
      return false;
    }
    o->encoding = "latin1";
  }
  if (o->file.empty()) {
    fprintf(stderr, "cursorcat: no FILE given; see --help\n");
    return false;
  }
  return true;
}

// "dbf" or "csv" from the file's extension, or "".
std::string FormatFromExtension(const std::string &file) {
  std::string ext = Lower(std::filesystem::path(file).extension().string());
  if (ext == ".dbf") return "dbf";
  if (ext == ".csv") return "csv";
  return "";
}

// The bytes that make a CSV field need quotes.
struct QuoteTable {
  bool needs[256] = {};
  constexpr QuoteTable() {
    for (unsigned char c : {',', '"', '\r', '\n'}) needs[c] = true;
  }
};
constexpr QuoteTable kQuoteTable;

// Appends one value as a CSV field, quoted when it must be.
void AppendCsvField(std::string *out, const char *bytes, size_t length) {
  if (length == 0) return;
  size_t plain = 0;
  while (plain < length &&
         !kQuoteTable.needs[static_cast<unsigned char>(bytes[plain])])
    plain++;
  if (plain == length) {
    out->append(bytes, length);
    return;
  }
  out->push_back('"');
  for (size_t i = 0; i < length; i++) {
    if (bytes[i] == '"') out->push_back('"');
    out->push_back(bytes[i]);
  }
  out->push_back('"');
}

// Appends UTF-8 text as a JSON string.
void AppendJsonString(std::string *out, const char *bytes, size_t length) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (size_t i = 0; i < length; i++) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F) {
      out->append("\\u00");
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

// Where an output write failed, or "" while none has.
std::string output_error;

// Writes bytes to stdout; false, keeping the reason, when that fails.
bool WriteOutput(const char *bytes, size_t length) {
  if (!output_error.empty()) return false;
  errno = 0;
  if (length == 0 || fwrite(bytes, 1, length, stdout) == length) return true;
  output_error = strerror(errno ? errno : EIO);
  return false;
}

// Flushes and closes stdout; false, keeping the reason, when that fails.
bool CloseOutput() {
  errno = 0;
  bool ok = fflush(stdout) == 0;
  if (!ok && output_error.empty()) output_error = strerror(errno ? errno : EIO);
  errno = 0;
  if (fclose(stdout) != 0 && ok) {
    ok = false;
    if (output_error.empty()) output_error = strerror(errno ? errno : EIO);
  }
  return ok && output_error.empty();
}

// Whether stdout is an open stream; a closed descriptor 1 could otherwise
// be taken by a file cursorcat opens.
bool OutputIsOpen() {
#if defined(_WIN32)
  int fd = _fileno(stdout);
  return fd >= 0 && _get_osfhandle(fd) != -1;
#else
  struct stat st;
  return fstat(fileno(stdout), &st) == 0;
#endif
}

// How values become text: decoded, checked as UTF-8, or kept as bytes.
struct TextRule {
  bool decode = false;      // through decoder
  bool require_utf8 = false;  // JSON with nothing to decode from
  cursorcat::Decoder decoder;
  std::string encoding_name;
  std::vector<int> binary_widths;  // by column; 0 for text (see binary_columns.h)
};

// Counts and first place of data the output could not keep as it is.
struct Replacements {
  int64_t values = 0;
  int64_t first_row = 0;  // 0: the column names
  int32_t first_column = 0;
};

// Writes rows as CSV or JSON lines, buffered.
class RowWriter {
 public:
  static constexpr size_t kFlushSize = 1 << 16;

  RowWriter(bool json, TextRule *rule) : json_(json), rule_(rule) {
    out_.reserve(kFlushSize + 4096);
  }

  void BeginRow(int64_t row) {
    row_ = row;
    column_ = 0;
    lead_ = false;
    row_start_ = out_.size();
    if (json_) out_.push_back('[');
  }
  // Appends a field before the row's own, such as its row number: plain
  // text, not counted as a column.
  void Lead(const std::string &text) {
    if (json_)
      AppendJsonString(&out_, text.data(), text.size());
    else
      AppendCsvField(&out_, text.data(), text.size());
    lead_ = true;
  }
  // Appends one value; false when it is not UTF-8 and must be.
  bool Field(const char *bytes, int32_t length) {
    if (column_++ > 0 || lead_) out_.push_back(',');
    size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    // Binary fields are never decoded: CSV keeps their bytes, JSON their hex.
    if (int width = BinaryWidth()) {
      if (json_) {
        out_.push_back('"');
        cursorcat::AppendFieldHex(bytes, n, width, &out_);
        out_.push_back('"');
      } else {
        AppendCsvField(&out_, bytes, n);
      }
      return true;
    }
    if (rule_->require_utf8 && !cursorcat::IsUtf8(bytes, n)) return false;
    if (rule_->decode) {
      text_.clear();
      if (rule_->decoder.Append(bytes, n, &text_) > 0 && replaced_.values++ == 0) {
        replaced_.first_row = row_;
        replaced_.first_column = column_;
      }
      bytes = text_.data();
      n = text_.size();
    }
    if (json_)
      AppendJsonString(&out_, bytes, n);
    else
      AppendCsvField(&out_, bytes, n);
    return true;
  }
  // Ends the row; false when the output cannot be written.
  bool EndRow() {
    if (json_) out_.push_back(']');
    // A row of one empty field is written "" so it does not read as no row.
    if (!json_ && column_ == 1 && out_.size() == row_start_) out_.append("\"\"");
    out_.push_back('\n');
    return out_.size() < kFlushSize || Flush();
  }
  // Writes the rows ended so far; false when that fails.
  bool Flush() {
    bool ok = WriteOutput(out_.data(), out_.size());
    out_.clear();
    return ok;
  }
  // Drops the row begun, which is not to be written.
  void DropRow() { out_.resize(row_start_); }
  // Whether a value written tells more than its text: it is decoded, with
  // bytes replaced counted, or must be UTF-8. Rows that are not printed
  // still go through Field then, so the warnings and the exit code are
  // those of the whole output.
  bool ChecksValues() const { return rule_->decode || rule_->require_utf8; }

  int64_t row() const { return row_; }
  int32_t column() const { return column_; }
  const Replacements &replaced() const { return replaced_; }

 private:
  // The width of the binary field being written, or 0 for text.
  int BinaryWidth() const {
    const std::vector<int> &widths = rule_->binary_widths;
    size_t i = static_cast<size_t>(column_ - 1);
    return row_ > 0 && i < widths.size() ? widths[i] : 0;
  }

  bool json_;
  TextRule *rule_;
  int64_t row_ = 0;
  int32_t column_ = 0;
  bool lead_ = false;  // a lead field begins the row
  size_t row_start_ = 0;
  std::string out_, text_;
  Replacements replaced_;
};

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

// Prints the column names (row 0) and the rows of an open cursor in range,
// each after its number when numbers is given; the rows out of range only
// go through the value checks. record_length is a dBase table's, for the
// progress line, or 0.
PrintEnd PrintRows(inprocess::Cursor *cursor, bool header, RowWriter *writer,
                   std::vector<std::string> *names, RowRange *range,
                   cursorcat::ProgressMeter *progress, int32_t record_length,
                   cursorcat::RowNumbers *numbers) {
  if (cursor->Definition().column_name) {
    for (int32_t i = 0, n = cursor->ColumnCount(); i < n; i++)
      names->push_back(cursor->ColumnName(i).value_or(""));
  }
  if (header && cursor->Definition().column_name) {
    writer->BeginRow(0);
    if (numbers) writer->Lead("record");
    for (const std::string &name : *names)
      if (!writer->Field(name.data(), static_cast<int32_t>(name.size()))) {
        writer->DropRow();
        return PrintEnd::kNotUtf8;
      }
    if (!writer->EndRow()) return PrintEnd::kWriteFailed;
  }
  // Past the range, only the value checks need the rest of the rows.
  for (int64_t row = 1; !cursorcat::StopRequested() &&
                        !(range->Full() && !writer->ChecksValues()) && cursor->Next();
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

// "row 3, column 2 (NAME)", or "column name 2" for row 0.
std::string Place(int64_t row, int32_t column, const std::vector<std::string> &names) {
  std::string where = row == 0 ? "column name " + std::to_string(column)
                               : "row " + std::to_string(row) + ", column " +
                                     std::to_string(column);
  if (row > 0 && column >= 1 && static_cast<size_t>(column) <= names.size())
    where += " (" + names[column - 1] + ")";
  return where;
}

// The .cpg file beside a table: its name with the extension .cpg in any
// case; "" when there is none.
std::string CpgFile(const std::string &file) {
  namespace fs = std::filesystem;
  fs::path table(file);
  fs::path exact = fs::path(table).replace_extension(".cpg");
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact.string();
  fs::path dir = table.has_parent_path() ? table.parent_path() : fs::path(".");
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path &p = it->path();
    if (p.stem() == table.stem() && Lower(p.extension().string()) == ".cpg" &&
        it->is_regular_file(ec))
      return p.string();
  }
  return "";
}

// The name a .cpg file holds, without a UTF-8 byte-order mark and the
// blanks and NULs around it (writers pad with either).
std::string CpgName(const std::string &path) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "";
  char text[64];
  size_t n = fread(text, 1, sizeof text, f);
  fclose(f);
  std::string name(text, n);
  if (name.compare(0, 3, "\xEF\xBB\xBF") == 0) name.erase(0, 3);
  const char *blank = " \t\r\n\v\f";
  name.erase(name.find_last_not_of(std::string(blank) + '\0') + 1);
  name.erase(0, name.find_first_not_of(std::string(blank) + '\0'));
  return name;
}

// What a dBase table says of its code page: a .cpg file beside it first,
// then its language-driver byte.
struct TableCodePage {
  bool known = false;   // names an encoding cursorcat knows
  Encoding encoding;
  std::string source;   // "x.cpg file", "language driver 0x03"
  std::string unknown;  // what names one cursorcat does not know, or ""
  std::string wide_mark;  // a CSV file's UTF-16 or UTF-32 byte-order mark's encoding, or ""
};

// The code page the table names, if any.
TableCodePage TableEncoding(const std::string &file, const cursorcat::DbfHeader &header) {
  TableCodePage page;
  std::string cpg = CpgFile(file);
  if (!cpg.empty()) {
    std::string name = CpgName(cpg);
    page.source = std::filesystem::path(cpg).filename().string() + " file";
    page.known = cursorcat::ParseEncodingName(name, &page.encoding);
    if (page.known) return page;
    if (!name.empty()) page.unknown = "the " + page.source + " names '" + name + "'";
  }
  char byte[8];
  snprintf(byte, sizeof byte, "0x%02X", header.language_driver);
  page.known = cursorcat::EncodingFromLanguageDriver(header.language_driver, &page.encoding);
  if (page.known) {
    page.source = std::string("language driver ") + byte;
    page.unknown.clear();
  } else if (header.language_driver != 0 && page.unknown.empty()) {
    page.unknown = std::string("the language driver ") + byte + " names a code page";
  }
  return page;
}

// Why a value that must be UTF-8 is not, and what to do: what the table
// says of its character set, if anything, then how to give one.
std::string NotUtf8Hint(const TableCodePage &page) {
  const std::string give = "; give its character set with --encoding "
                           "(cursorcat --list-encodings names them)";
  if (!page.wide_mark.empty())
    return ": the file is " + page.wide_mark +
           ", as its byte-order mark says, which the plug-in reads as bytes; "
           "convert the file to UTF-8 to read it";
  if (page.known && page.encoding.kind == Encoding::kUtf8)
    return ", though the " + page.source + " says it is" + give;
  if (!page.unknown.empty())
    return "; " + page.unknown + ", which cursorcat cannot decode" + give;
  return ", and nothing in the file names its character set" + give;
}

// Prints one warning line.
void Warn(const std::string &text) {
  fprintf(stderr, "cursorcat: warning: %s\n", text.c_str());
}

// The header of the dBase table file, read once for the code page, the
// binary fields and the warnings; false when the file cannot be read or
// has no header.
bool ReadTableHeader(const std::string &file, cursorcat::DbfHeader *header,
                     std::vector<unsigned char> *bytes) {
  return cursorcat::FirstRead(file, bytes).empty() &&
         cursorcat::ReadDbfHeader(bytes->data(), bytes->size(), header);
}

// "1 byte", "2 bytes": n and the noun, plural unless n is 1.
std::string Count(int64_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Warns of the quotes the rows drop where standard CSV readers keep them;
// the count of warnings given.
int WarnOfDroppedQuotes(const cursorcat::CsvLoss &loss) {
  if (loss.dropped_quote_lines == 0) return 0;
  Warn("line " + std::to_string(loss.first_dropped_quote_line) +
       " has a quote inside a field, which standard CSV readers keep; rows drop it (" +
       Count(loss.dropped_quote_lines, "line", "lines") + ")");
  return 1;
}

// Warns of the byte-order mark a CSV file's first bytes start with: a
// UTF-8 one stays in the first value; a UTF-16 or UTF-32 one marks text
// the plug-in reads as bytes, which *page then names for a value that is
// not UTF-8. The count of warnings given.
int WarnOfByteOrderMark(const std::vector<unsigned char> &bytes, TableCodePage *page) {
  cursorcat::ByteOrderMark mark = cursorcat::FindByteOrderMark(bytes.data(), bytes.size());
  if (mark.encoding == nullptr) return 0;
  if (std::string(mark.encoding) == "UTF-8") {
    Warn("the file starts with a UTF-8 byte-order mark, which standard CSV readers "
         "drop; rows keep it at the start of the first value");
  } else {
    page->wide_mark = mark.encoding;
    Warn("the file is " + page->wide_mark +
         ", as its byte-order mark says; the plug-in reads bytes and splits at 0x2C "
         "bytes, so rows hold the file's bytes, not its text");
  }
  return 1;
}

// The counts of a full pass over the file by the plug-ins' own readers.
struct FileCounts {
  bool csv = false;  // csv_loss holds them
  bool dbf = false;  // records and header hold them
  cursorcat::CsvLoss csv_loss;
  cursorcat::DbfRecords records;
  cursorcat::DbfHeader header;
};

// Warns where a table's records are not what its header says: bytes left
// after the last whole record, rows past the 0x1A end byte, a record count
// the file does not hold. The count of warnings given.
int WarnOfDbfRecords(const cursorcat::DbfRecords &r, const cursorcat::DbfHeader &header) {
  int warnings = 0;
  if (r.left_over < 0) {
    Warn("the file ends inside its header (" + Count(header.header_length, "byte", "bytes") +
         "): no rows");
    return 1;
  }
  const std::string stated = "the header says " + Count(header.record_count, "record", "records");
  const std::string held = "the file holds " + Count(r.records, "whole record", "whole records");
  const bool disagree = r.records != static_cast<int64_t>(header.record_count);
  if (r.left_over > 0) {
    Warn("the table ends inside a record: " + Count(r.left_over, "byte", "bytes") +
         " after the last whole record " + (r.left_over == 1 ? "is" : "are") + " no row" +
         (disagree && r.rows_from_end_byte == 0 ? " (" + stated + ", " + held + ")" : ""));
    warnings++;
  }
  if (r.rows_from_end_byte > 0) {
    Warn("the end byte 0x1A begins record " + std::to_string(r.end_byte_record) +
         ", which the cursor reads as a row, as it does every record after it: " +
         Count(r.rows_from_end_byte, "row", "rows") + " from there on (" + stated + ", " +
         held + ")");
    warnings++;
  } else if (disagree && r.left_over == 0) {
    Warn(stated + ", " + held + "; the rows are the records the file holds");
    warnings++;
  }
  return warnings;
}

// Warns of the data the reading rules drop from the file, given a dBase
// table's header (null for a CSV file, or a table without one); the count
// of warnings given, and the counts in *counts. Reads the whole file, so
// *read_error gets why a read failed, which ended the plug-in's rows too,
// unless it holds why reading a stream into the file failed already.
int WarnOfDroppedData(const std::string &file, const std::string &format,
                      const cursorcat::DbfHeader *table, std::string *read_error,
                      FileCounts *counts) {
  int warnings = 0;
  if (format == "csv") {
    cursorcat::CsvLoss &loss = counts->csv_loss;
    counts->csv = cursorcat::ScanCsvLoss(file, &loss) || !loss.read_error.empty();
    if (read_error->empty()) *read_error = loss.read_error;
    if (loss.cut_lines > 0) {
      Warn("line " + std::to_string(loss.first_cut_line) + " has " +
           std::to_string(loss.first_cut_fields) +
           " fields; rows keep the first 128 (" + Count(loss.cut_lines, "row", "rows") + " cut)");
      warnings++;
    }
    if (loss.long_line > 0) {
      Warn("line " + std::to_string(loss.long_line) +
           " is longer than 8191 bytes; the rows end before it");
      warnings++;
    }
    if (loss.quoted_lines > 0) {
      Warn("line " + std::to_string(loss.first_quoted_line) +
           " has a comma or line end inside quotes, where standard (RFC 4180) "
           "CSV keeps one field; rows split there (" +
           Count(loss.quoted_lines, "line", "lines") + ")");
      warnings++;
    }
    warnings += WarnOfDroppedQuotes(loss);
    return warnings;
  }
  if (table == nullptr) {
    if (read_error->empty()) *read_error = cursorcat::ReadThrough(file);
    return 0;
  }
  counts->header = *table;
  counts->dbf = cursorcat::ScanDbfRecords(file, *table, &counts->records) ||
                !counts->records.read_error.empty();
  if (read_error->empty()) *read_error = counts->records.read_error;
  // After a failed read the walk is partial, and the read error says so.
  return counts->dbf && read_error->empty() ? WarnOfDbfRecords(counts->records, *table) : 0;
}

// The counts of the whole file, as --summary prints them after the rows;
// partial when a read failed.
std::string SummaryText(const FileCounts &c, bool spooled) {
  std::string text;
  auto line = [&](const std::string &what, const std::string &value) {
    text += "  " + what + ": " + value + "\n";
  };
  if (c.dbf) {
    const cursorcat::DbfRecords &r = c.records;
    line("rows yielded", std::to_string(r.rows));
    line("deleted records, no row", std::to_string(r.deleted));
    line("records found", std::to_string(r.records) + " (the header says " +
                              std::to_string(c.header.record_count) + ")");
    if (r.end_byte_record > 0)
      line("rows from the end byte 0x1A on", std::to_string(r.rows_from_end_byte) +
                                                  " (from record " +
                                                  std::to_string(r.end_byte_record) + ")");
    line("bytes left over", r.left_over < 0 ? "the file ends inside its header"
                                            : std::to_string(r.left_over));
  } else if (c.csv) {
    const cursorcat::CsvLoss &l = c.csv_loss;
    line("rows yielded", std::to_string(l.rows));
    line("rows cut at " + std::to_string(kCSVMaxFields) + " fields", std::to_string(l.cut_lines));
    line("empty lines, no row", std::to_string(l.empty_lines));
    std::string dropped = "none";
    if (l.long_line > 0)
      dropped = "line " + std::to_string(l.long_line) + " (over " +
                std::to_string(kCSVMaxLine) + " bytes) and every line after it";
    line("lines dropped", dropped);
    std::string left = std::to_string(l.bytes_left);
    if (!l.read_error.empty()) left = "not known: a read failed";
    else if (spooled && l.long_line > 0) left = "the rest of the stream, not read";
    line("bytes left over", left);
  }
  return text;
}

// Prints why writing the output failed; the exit code.
int OutputFailed() {
  fprintf(stderr, "cursorcat: cannot write output: %s\n", output_error.c_str());
  return kExitFailed;
}

// Where a plug-in is looked for when --plugin-dir names no folder, in this
// order: beside cursorcat, as in the build folder and a release package,
// then in the plug-in folder `cmake --install` made, found from its own.
std::vector<std::string> DefaultPluginDirs() {
  const std::filesystem::path self = inprocess::ExecutableDir();
  return {self.string(), (self / VRIX_PLUGIN_DIR_FROM_BIN).lexically_normal().string()};
}

// Prints what --list-encodings, --help or --version asks for; the exit code.
int PrintInformation(const Options &options, bool help, bool version) {
  if (options.list_encodings) {
    std::string list = cursorcat::EncodingList();
    WriteOutput(list.data(), list.size());
  } else {
    if (help) WriteOutput(kUsage, strlen(kUsage));
    if (version) {
      const char text[] = "cursorcat " VRIX_VERSION "\n";
      WriteOutput(text, strlen(text));
    }
  }
  return CloseOutput() ? kExitOk : OutputFailed();
}

// Checks the file, then the options that depend on its format; sets the
// format and the decoding --encoding asks for. kGoOn, or the exit code
// after saying why not.
int CheckFileAndOptions(const Options &options, std::string *format, TextRule *rule) {
  // Standard input is no path; any other file must be there and no folder.
  std::string problem = options.file == "-" ? "" : cursorcat::PathProblem(options.file);
  if (!problem.empty()) {
    fprintf(stderr, "cursorcat: cannot open %s: %s\n", options.file.c_str(),
            problem.c_str());
    return kExitFailed;
  }
  *format = options.format.empty() ? FormatFromExtension(options.file) : options.format;
  if (format->empty()) {
    if (options.file == "-")
      fprintf(stderr, "cursorcat: standard input (-) needs --format=dbf or --format=csv\n");
    else
      fprintf(stderr,
              "cursorcat: cannot tell the format of %s from its extension; "
              "give --format=dbf or --format=csv\n",
              options.file.c_str());
    return kExitUsage;
  }
  if (options.no_header_given && *format == "csv") {
    fprintf(stderr,
            "cursorcat: --no-header does nothing for a CSV file: its first "
            "line is a row, not column names\n");
    return kExitUsage;
  }
  if (options.encoding.empty()) return kGoOn;
  Encoding encoding;
  if (!cursorcat::ParseEncodingName(options.encoding, &encoding)) {
    fprintf(stderr, "cursorcat: unknown encoding '%s'; cursorcat --list-encodings "
                    "names them\n",
            options.encoding.c_str());
    return kExitUsage;
  }
  rule->decoder.Open(encoding);
  rule->decode = true;
  rule->encoding_name = encoding.name;
  return kGoOn;
}

// Loads the plug-in of the format as the host does; null after saying why.
std::unique_ptr<inprocess::Plugin> LoadPlugin(const Options &options,
                                              const std::string &format) {
  const std::string file_name = inprocess::PluginFileName(format + "cursor");
  std::string dir = options.plugin_dir;
  if (dir.empty()) {
    const std::vector<std::string> dirs = DefaultPluginDirs();
    std::error_code ec;
    for (const std::string &d : dirs)
      if (dir.empty() && std::filesystem::exists(std::filesystem::path(d) / file_name, ec))
        dir = d;
    if (dir.empty()) {
      fprintf(stderr, "cursorcat: no %s in %s nor in %s; give the plug-ins' folder "
              "with --plugin-dir\n", file_name.c_str(), dirs[0].c_str(), dirs[1].c_str());
      return nullptr;
    }
  }
  std::string library = (std::filesystem::path(dir) / file_name).string();
  std::string error;
  auto plugin = inprocess::Plugin::Load(
      library, inprocess::Plugin::Options{.call_main = true, .private_copy = false},
      &error);
  if (!plugin) fprintf(stderr, "cursorcat: %s\n", error.c_str());
  return plugin;
}

// Opens the input through the plug-in's registered method; null after
// saying why the plug-in refused it.
std::unique_ptr<inprocess::Cursor> OpenInput(inprocess::Plugin *plugin,
                                             const Options &options,
                                             const std::string &format,
                                             const cursorcat::Input &input) {
  auto cursor = plugin->OpenCursor(input.path);
  if (cursor) return cursor;
  std::string why = input.read_error.empty()
                        ? cursorcat::RefusalReason(input.path, format)
                        : "not readable: " + input.read_error;
  if (why.empty())
    fprintf(stderr, "cursorcat: cannot open %s as %s\n", options.file.c_str(),
            format == "dbf" ? "a dBase table" : "a CSV file");
  else
    fprintf(stderr, "cursorcat: cannot open %s: %s\n", options.file.c_str(),
            why.c_str());
  return nullptr;
}

// What a dBase table's header tells cursorcat before the rows.
struct TableFacts {
  bool has_header = false;
  cursorcat::DbfHeader header;
  TableCodePage page;  // a table's for JSON without --encoding; a CSV file's mark
};

// Reads the file's first bytes once: for a dBase table its binary fields,
// a warning when its field descriptors are of another layout, and for JSON
// without --encoding the code page to decode from (or else UTF-8 is
// required); for a CSV file a warning of its byte-order mark. The count of
// warnings given.
int ReadTableFacts(const Options &options, const cursorcat::Input &input,
                   const std::string &format, int32_t columns, TextRule *rule,
                   TableFacts *facts) {
  int warnings = 0;
  std::vector<unsigned char> bytes;
  facts->has_header =
      format == "dbf" && ReadTableHeader(input.path, &facts->header, &bytes);
  if (format == "csv" && cursorcat::FirstRead(input.path, &bytes).empty())
    warnings += WarnOfByteOrderMark(bytes, &facts->page);
  if (facts->has_header) {
    rule->binary_widths = cursorcat::BinaryFieldWidths(bytes.data(), bytes.size(), columns);
    std::string layout = cursorcat::OtherDescriptorLayout(facts->header.version);
    if (!layout.empty()) {
      Warn(layout + "; the columns shown follow the 32-byte layout and are likely wrong");
      warnings++;
    }
  }
  // JSON is UTF-8: decode from the table's code page, or require UTF-8.
  if (!options.json || rule->decode) return warnings;
  if (facts->has_header) facts->page = TableEncoding(options.file, facts->header);
  const TableCodePage &page = facts->page;
  if (page.known && page.encoding.kind != Encoding::kUtf8) {
    rule->decoder.Open(page.encoding);
    rule->decode = true;
    rule->encoding_name = page.encoding.name + " (from the " + page.source + ")";
  }
  rule->require_utf8 = !rule->decode;
  return warnings;
}

// FILE as messages name it.
std::string DisplayName(const Options &options) {
  return options.file == "-" ? "standard input" : options.file;
}

int EndRun(const Options &options, const std::string &read_error, int warnings);

// After the rows: the warnings of data the reading rules dropped and of
// bytes the decoding replaced, then a failed read; the exit code.
int FinishRun(const Options &options, const std::string &format,
              const cursorcat::Input &input, const TableFacts &facts,
              const TextRule &rule, const RowWriter &writer,
              const std::vector<std::string> &names, int warnings) {
  std::string read_error = input.read_error;
  FileCounts counts;
  warnings += WarnOfDroppedData(input.path, format, facts.has_header ? &facts.header : nullptr,
                                &read_error, &counts);
  const Replacements &replaced = writer.replaced();
  if (replaced.values > 0) {
    Warn(Count(replaced.values, "value", "values") +
         " held bytes that are not " + rule.encoding_name +
         ", written as U+FFFD; the first is " +
         Place(replaced.first_row, replaced.first_column, names));
    warnings++;
  }
  if (options.summary)
    fprintf(stderr, "cursorcat: summary of %s:\n%s", DisplayName(options).c_str(),
            SummaryText(counts, input.spooled).c_str());
  return EndRun(options, read_error, warnings);
}

// The exit code of a run that read the whole file, after saying why a
// read failed.
int EndRun(const Options &options, const std::string &read_error, int warnings) {
  if (!read_error.empty()) {
    fprintf(stderr, "cursorcat: cannot read %s: %s\n", DisplayName(options).c_str(),
            read_error.c_str());
    return kExitFailed;
  }
  return options.strict && warnings > 0 ? kExitWarned : kExitOk;
}

// The rows --skip, --limit and --count ask for.
RowRange RangeOf(const Options &options) {
  return RowRange{.skip = options.skip, .limit = options.limit,
                  .count_only = options.count};
}

// The progress line for this run: on stderr when it is a terminal, unless
// --no-progress, or the rows go to a terminal too (they show the progress
// themselves, and a line among them would disturb them).
cursorcat::ProgressMeter ProgressOf(const Options &options, const cursorcat::Input &input,
                                    const TableFacts &facts) {
  if (!options.progress || (!options.count && cursorcat::IsTerminal(stdout)))
    return cursorcat::ProgressMeter();
  cursorcat::ProgressMeter progress = cursorcat::StderrProgress();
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

// Writes --info's facts as "label: value" lines a person reads, nested
// ones indented and each item of a list on a line of its own, or as one
// JSON object.
class InfoWriter {
 public:
  explicit InfoWriter(bool json) : json_(json) {
    if (json_) Open('{');
    else first_.push_back(true);
  }

  // A fact: label as people read it, key as JSON names it; the value is
  // UTF-8 text, or a JSON number when number is set.
  void Fact(const char *label, const char *key, const std::string &value,
            bool number = false) {
    if (json_) {
      Key(key);
      if (number) out_ += value;
      else AppendJsonString(&out_, value.data(), value.size());
      return;
    }
    if (item_) {
      out_ += first_.back() ? "" : ", ";
      first_.back() = false;
      out_ += std::string(label) + " " + value;
      return;
    }
    out_ += Indent() + label + ": " + value + "\n";
  }
  void Fact(const char *label, const char *key, int64_t value) {
    Fact(label, key, std::to_string(value), true);
  }
  // Opens a group of facts (list: a list of items) under label and key.
  void Begin(const char *label, const char *key, bool list) {
    if (json_) {
      Key(key);
      Open(list ? '[' : '{');
      return;
    }
    out_ += Indent() + label + ":\n";
    first_.push_back(true);
  }
  // Opens an item of a list: an object in JSON, a line in text.
  void BeginItem() {
    if (json_) {
      if (!first_.back()) out_ += ',';
      first_.back() = false;
      Open('{');
      return;
    }
    out_ += Indent();
    item_ = true;
    first_.push_back(true);
  }
  // Closes the innermost item or group.
  void End() {
    first_.pop_back();
    if (json_) {
      out_ += closers_.back();
      closers_.pop_back();
    } else if (item_) {
      out_ += "\n";
      item_ = false;
    }
  }
  // The whole text, the JSON object closed.
  std::string Finish() {
    if (json_) {
      End();
      out_ += "\n";
    }
    return out_;
  }

 private:
  void Open(char bracket) {
    out_ += bracket;
    closers_.push_back(bracket == '{' ? '}' : ']');
    first_.push_back(true);
  }
  void Key(const char *key) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
    AppendJsonString(&out_, key, strlen(key));
    out_ += ':';
  }
  std::string Indent() const { return std::string(2 * (first_.size() - 1), ' '); }

  bool json_;
  bool item_ = false;  // text: within an item's line
  std::vector<bool> first_;  // no fact yet at each depth
  std::string closers_;
  std::string out_;
};

// "0x03".
std::string Hex(unsigned value) {
  char text[8];
  snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// The facts of a dBase table's header and field list as the plug-in reads
// them, and the character set cursorcat decodes its text with.
void WriteTableInfo(const Options &options, const std::vector<unsigned char> &bytes,
                    const cursorcat::DbfHeader &header, const TextRule &rule,
                    InfoWriter *w) {
  const unsigned char *b = bytes.data();
  w->Fact("format", "format", "dBase table");
  w->Fact("version", "version", Hex(header.version) + " (" +
                                    cursorcat::VersionName(header.version) + ")");
  char date[16];
  snprintf(date, sizeof date, "%04d-%02d-%02d", 1900 + b[kDBFUpdateDateAt],
           b[kDBFUpdateDateAt + 1], b[kDBFUpdateDateAt + 2]);
  w->Fact("last update", "last_update", date);
  w->Fact("header length", "header_length", header.header_length);
  w->Fact("record length", "record_length", header.record_length);
  w->Fact("records in the header", "header_records", header.record_count);
  const TableCodePage page = TableEncoding(options.file, header);
  w->Fact("code page", "code_page",
          page.known ? page.encoding.name + " (from the " + page.source + ")"
          : !page.unknown.empty() ? page.unknown + ", which cursorcat cannot decode"
                                  : "none named");
  std::string decode = "none: JSON needs UTF-8 values; CSV keeps the bytes";
  if (rule.decode) decode = rule.encoding_name + " (from --encoding)";
  else if (page.known) decode = page.encoding.name + " for JSON; CSV keeps the bytes";
  w->Fact("decoded with", "decoded_with", decode);
  // Names are decoded as values are for JSON, so the text is UTF-8.
  cursorcat::Decoder names;
  if (rule.decode) names = rule.decoder;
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
void WriteCsvInfo(const std::vector<unsigned char> &bytes, const cursorcat::CsvLoss &l,
                  InfoWriter *w) {
  w->Fact("format", "format", "CSV file");
  const cursorcat::ByteOrderMark mark = cursorcat::FindByteOrderMark(bytes.data(), bytes.size());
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
    const cursorcat::DbfRecords &r = c.records;
    w->Fact("rows yielded", "rows", r.rows);
    w->Fact("deleted records, no row", "deleted", r.deleted);
    w->Fact("records found", "records", r.records);
    w->Fact("records in the header", "header_records", c.header.record_count);
    w->Fact("record beginning with the end byte 0x1A", "end_byte_record", r.end_byte_record);
    w->Fact("rows from it on", "rows_from_end_byte", r.rows_from_end_byte);
    w->Fact("bytes left over", "bytes_left", r.left_over);
  } else {
    const cursorcat::CsvLoss &l = c.csv_loss;
    w->Fact("rows yielded", "rows", l.rows);
    w->Fact("rows cut at 128 fields", "cut_rows", l.cut_lines);
    w->Fact("empty lines, no row", "empty_lines", l.empty_lines);
    w->Fact("line over 8191 bytes, ending the rows", "long_line", l.long_line);
    w->Fact("bytes read", "bytes_read", l.bytes_read);
    w->Fact("bytes left over", "bytes_left", l.bytes_left);
  }
  w->End();
}

// --info: the facts and counts of the file instead of its rows, from one
// pass of the plug-ins' own readers; the warnings as in every run. The
// exit code.
int PrintFileInfo(const Options &options, const std::string &format, const TextRule &rule) {
  const cursorcat::Input input = cursorcat::PrepareInput(options.file, format);
  if (!input.failure.empty()) {
    fprintf(stderr, "cursorcat: %s\n", input.failure.c_str());
    return kExitFailed;
  }
  std::vector<unsigned char> bytes;
  std::string why = cursorcat::RefusalReason(input.path, format);
  cursorcat::DbfHeader header;
  if (why.empty()) why = cursorcat::FirstRead(input.path, &bytes);
  if (why.empty() && format == "dbf" &&
      !cursorcat::ReadDbfHeader(bytes.data(), bytes.size(), &header))
    why = "the file has no dBase header";
  if (!why.empty()) {
    fprintf(stderr, "cursorcat: cannot open %s: %s\n", options.file.c_str(), why.c_str());
    return kExitFailed;
  }
  InfoWriter w(options.json);
  w.Fact("file", "file", options.file);
  if (format == "dbf") WriteTableInfo(options, bytes, header, rule, &w);
  std::string read_error = input.read_error;
  FileCounts counts;
  TableCodePage page;
  int warnings = format == "csv" ? WarnOfByteOrderMark(bytes, &page) : 0;
  warnings += WarnOfDroppedData(input.path, format, format == "dbf" ? &header : nullptr,
                                &read_error, &counts);
  if (format == "csv") WriteCsvInfo(bytes, counts.csv_loss, &w);
  WriteCounts(counts, &w);
  const std::string text = w.Finish();
  if (!WriteOutput(text.data(), text.size()) || !CloseOutput()) return OutputFailed();
  return EndRun(options, read_error, warnings);
}

}  // namespace

int main(int argc, char **argv) {
  Options options;
  bool help = false, version = false;
  if (!ParseOptions(argc, argv, &options, &help, &version)) return kExitUsage;
  if (!OutputIsOpen()) {
    output_error = strerror(EBADF);
    return OutputFailed();
  }
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as on Linux
#endif
  // The rows are gathered in the writer's own buffer; without a second one
  // in stdio, each write that fails is seen where it fails.
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (options.list_encodings || help || version)
    return PrintInformation(options, help, version);
  std::string format;
  TextRule rule;
  int code = CheckFileAndOptions(options, &format, &rule);
  if (code != kGoOn) return code;
  if (options.info) return PrintFileInfo(options, format, rule);
  auto plugin = LoadPlugin(options, format);
  if (!plugin) return kExitNoPlugin;
  const cursorcat::Input input = cursorcat::PrepareInput(options.file, format);
  if (!input.failure.empty()) {
    fprintf(stderr, "cursorcat: %s\n", input.failure.c_str());
    return kExitFailed;
  }
  auto cursor = OpenInput(plugin.get(), options, format, input);
  if (!cursor) return kExitFailed;
  TableFacts facts;
  int warnings =
      ReadTableFacts(options, input, format, cursor->ColumnCount(), &rule, &facts);

  cursorcat::RowNumbers numbers;
  if (options.row_numbers && !numbers.Open(input.path, format, facts.header)) {
    fprintf(stderr, "cursorcat: cannot open %s again to number its rows\n",
            options.file.c_str());
    return kExitFailed;
  }
  std::vector<std::string> names;
  RowWriter writer(options.json, &rule);
  RowRange range = RangeOf(options);
  cursorcat::ProgressMeter progress = ProgressOf(options, input, facts);
  PrintEnd end = PrintRows(cursor.get(), options.header && !options.count, &writer,
                           &names, &range, &progress,
                           facts.has_header ? facts.header.record_length : 0,
                           options.row_numbers ? &numbers : nullptr);
  progress.Clear();
  cursor->Close();
  if (end == PrintEnd::kDone && options.count) end = PrintCount(range.taken);
  if (end == PrintEnd::kNotUtf8) {
    writer.Flush();
    if (!CloseOutput()) return OutputFailed();
    fprintf(stderr, "cursorcat: %s is not UTF-8%s\n",
            Place(writer.row(), writer.column(), names).c_str(),
            NotUtf8Hint(facts.page).c_str());
    return kExitFailed;
  }
  if (end == PrintEnd::kWriteFailed || !CloseOutput()) return OutputFailed();
  return FinishRun(options, format, input, facts, rule, writer, names, warnings);
}
