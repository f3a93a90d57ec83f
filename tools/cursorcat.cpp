// cursorcat: prints every row a plug-in cursor yields for a file, the way
// the host application would see them, as CSV or as JSON lines.
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "test_host.h"

namespace {

// Runs one file through a cursor plug-in and prints what comes out. ParseOptions fills an Options,
// main settles the format (the option first, then the extension) and loads the library named after
// it, and PrintRows pulls rows from the open cursor into a RowWriter. The writer gathers whole
// rows in one string, through AppendCsvField or AppendJsonString, and hands them to stdout in
// large blocks. Its destructor writes the remainder, so it has to be gone before main flushes
// stdout and picks the exit status.
const char kUsage[] =
    "usage: cursorcat [options] FILE\n"
    "\n"
    "Opens FILE through the dbfcursor or csvcursor plug-in, as the host\n"
    "application does, and prints every row the cursor yields.\n"
    "\n"
    "The plug-in is chosen by the file's extension (.dbf or .csv, in any\n"
    "case) unless --format says otherwise. Output is CSV with standard\n"
    "quoting (a value holding a comma, quote, CR or LF is quoted, quotes\n"
    "doubled); a dBase table's column names form the first line. Values are\n"
    "the cursor's bytes as they stand.\n"
    "\n"
    "options:\n"
    "  --format=dbf|csv   read FILE as a dBase table or a CSV file\n"
    "  --json             print one JSON array of strings per line\n"
    "  --latin1           with --json, read each byte as the code point of\n"
    "                     the same number (bytes are otherwise passed raw)\n"
    "  --no-header        leave out the line of column names\n"
    "  --plugin-dir=DIR   where the plug-ins are (default: beside cursorcat)\n"
    "  --help             show this text\n";

// An empty string means "not given": main then takes the format from the extension and the folder
// from the executable's own place, while an empty file is an error.
struct Options {
  std::string file;
  std::string format;
  std::string plugin_dir;
  bool json = false;
  bool latin1 = false;
  bool header = true;
};

// Parses the command line; false, with a message printed, on a bad option.
bool ParseOptions(int argc, char **argv, Options *o, bool *help) {
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    // Help wins at once: nothing after it is looked at, and a missing FILE is not an error.
    if (arg == "--help" || arg == "-h") {
      *help = true;
      return true;
    } else if (arg == "--json") {
      o->json = true;
    } else if (arg == "--latin1") {
      o->latin1 = true;
    } else if (arg == "--no-header") {
      o->header = false;
    } else if (arg.rfind("--format=", 0) == 0) {
      o->format = arg.substr(9);
      if (o->format != "dbf" && o->format != "csv") {
        fprintf(stderr, "cursorcat: unknown format '%s' (dbf or csv)\n",
                o->format.c_str());
        return false;
      }
    } else if (arg.rfind("--plugin-dir=", 0) == 0) {
      o->plugin_dir = arg.substr(13);
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      fprintf(stderr, "cursorcat: unknown option '%s'; see --help\n",
              arg.c_str());
      return false;
    } else {
      // After "--" the next argument is taken as FILE even when it begins with a dash.
      if (arg == "--" && i + 1 < argc) arg = argv[++i];
      if (!o->file.empty()) {
        fprintf(stderr, "cursorcat: one FILE only; see --help\n");
        return false;
      }
      o->file = arg;
    }
  }
  if (o->file.empty()) {
    fprintf(stderr, "cursorcat: no FILE given; see --help\n");
    return false;
  }
  return true;
}

// "dbf" or "csv" from the file's extension, or "".
std::string FormatFromExtension(const std::string &file) {
  // The extension keeps its dot, so "A.DBF" gives ".DBF" and then ".dbf". A file named just ".csv"
  // has no extension by the library's rules and ends as "".
  std::string ext = std::filesystem::path(file).extension().string();
  // tolower takes int and is undefined for negative values other than EOF, hence the cast for
  // bytes of 0x80 and up.
  for (char &c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (ext == ".dbf") return "dbf";
  if (ext == ".csv") return "csv";
  return "";
}

// The bytes that make a CSV field need quotes.
struct QuoteTable {
  // Indexed by byte value, so callers must convert a char to unsigned char first; where char is
  // signed, 0xE9 would otherwise be a negative index.
  bool needs[256] = {};
  constexpr QuoteTable() {
    for (unsigned char c : {',', '"', '\r', '\n'}) needs[c] = true;
  }
};
constexpr QuoteTable kQuoteTable;

// Appends one value as a CSV field, quoted when it must be.
void AppendCsvField(std::string *out, const char *bytes, int32_t length) {
  if (length == 0) return;
  int32_t plain = 0;
  // Looks for the first byte that forces quotes. Reaching the end means the value can be appended
  // in one piece, without the byte-by-byte copy below.
  while (plain < length &&
         !kQuoteTable.needs[static_cast<unsigned char>(bytes[plain])])
    plain++;
  if (plain == length) {
    out->append(bytes, length);
    return;
  }
  out->push_back('"');
  for (int32_t i = 0; i < length; i++) {
    // The extra quote goes ahead of the original one: a"b is written as "a""b".
    if (bytes[i] == '"') out->push_back('"');
    out->push_back(bytes[i]);
  }
  out->push_back('"');
}

// Appends one value as a JSON string.
void AppendJsonString(std::string *out, const char *bytes, int32_t length,
                      bool latin1) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (int32_t i = 0; i < length; i++) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F) {
      out->append("\\u00");
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else if (c >= 0x80 && latin1) {
      out->push_back(static_cast<char>(0xC0 | c >> 6));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

// Writes rows as CSV or JSON lines, buffered.
class RowWriter {
 public:
  static constexpr size_t kFlushSize = 1 << 16;

  explicit RowWriter(const Options &o) : json_(o.json), latin1_(o.latin1) {
    // The extra 4096 bytes leave room for the row that crosses the flush size; a longer one just
    // makes the string grow.
    out_.reserve(kFlushSize + 4096);
  }
  ~RowWriter() { Flush(); }

  void BeginRow() {
    first_ = true;
    // EndRow compares against this offset, so the buffer must not be flushed between BeginRow and
    // EndRow.
    row_start_ = out_.size();
    if (json_) out_.push_back('[');
  }
  void Field(const char *bytes, int32_t length) {
    if (!first_) out_.push_back(',');
    first_ = false;
    if (json_)
      AppendJsonString(&out_, bytes, length, latin1_);
    else
      AppendCsvField(&out_, bytes, length);
  }
  // Two empty CSV fields already show as a comma and need no marker, and a row without any field
  // stays a blank line. Flushing only here keeps row_start_ valid while a row is being built.
  void EndRow() {
    if (json_) out_.push_back(']');
    // A row of one empty field is written "" so it does not read as no row.
    if (!json_ && !first_ && out_.size() == row_start_) out_.append("\"\"");
    out_.push_back('\n');
    if (out_.size() >= kFlushSize) Flush();
  }
  void Flush() {
    fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

 private:
  bool json_, latin1_, first_ = true;
  size_t row_start_ = 0;
  std::string out_;
};

// Prints the header line and every row of an open cursor.
void PrintRows(testhost::Cursor *cursor, bool header, RowWriter *writer) {
  // A cursor whose definition has no column_name gets no header line. With JSON output the names
  // are written as an array like any other row.
  if (header && cursor->Definition().column_name) {
    writer->BeginRow();
    for (int32_t i = 0, n = cursor->ColumnCount(); i < n; i++) {
      std::string name = cursor->ColumnName(i).value_or("");
      writer->Field(name.data(), static_cast<int32_t>(name.size()));
    }
    writer->EndRow();
  }
  while (cursor->Next()) {
    writer->BeginRow();
    // The count is asked for again on each row, so rows may differ in their number of fields.
    for (int32_t i = 0, n = cursor->ColumnCount(); i < n; i++) {
      testhost::Value v = cursor->ColumnValue(i);
      // The bytes are copied into the writer's buffer before the cursor is asked for anything
      // else.
      writer->Field(v.bytes, v.length);
    }
    writer->EndRow();
  }
}

}  // namespace

// Exit status: 0 when done, 1 when the file, plug-in, cursor or final flush fails, 2 when the
// command line does not say what to do.
int main(int argc, char **argv) {
  Options options;
  bool help = false;
  if (!ParseOptions(argc, argv, &options, &help)) return 2;
  if (help) {
    fputs(kUsage, stdout);
    return 0;
  }
#if defined(_WIN32)
  // In text mode the C runtime would turn each LF into CR LF and so change the cursor's bytes.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::string format =
      options.format.empty() ? FormatFromExtension(options.file) : options.format;
  if (format.empty()) {
    fprintf(stderr,
            "cursorcat: cannot tell the format of %s from its extension; "
            "give --format=dbf or --format=csv\n",
            options.file.c_str());
    return 2;
  }
  std::error_code ec;
  // Tested first so that a missing file gets its own message instead of the general "cannot open"
  // one. The error_code overload reports failure without throwing.
  if (!std::filesystem::exists(options.file, ec)) {
    fprintf(stderr, "cursorcat: %s: no such file\n", options.file.c_str());
    return 1;
  }
  std::string dir = options.plugin_dir.empty() ? testhost::ExecutableDir()
                                               : options.plugin_dir;
  std::string library =
      (std::filesystem::path(dir) / testhost::PluginFileName(format + "cursor"))
          .string();
  std::string error;
  // Declared before the cursor, so on return the cursor is destroyed first, while its plug-in
  // still exists.
  auto plugin = testhost::Plugin::Load(
      library, testhost::Plugin::Options{.call_main = true, .private_copy = false},
      &error);
  if (!plugin) {
    fprintf(stderr, "cursorcat: %s\n", error.c_str());
    return 1;
  }
  auto cursor = plugin->OpenCursor(options.file);
  if (!cursor) {
    fprintf(stderr, "cursorcat: cannot open %s as %s\n", options.file.c_str(),
            format == "dbf" ? "a dBase table" : "a CSV file");
    return 1;
  }
  {
    // The inner block ends the writer's life here, so its last rows are in stdout before the
    // fflush below.
    RowWriter writer(options);
    PrintRows(cursor.get(), options.header, &writer);
  }
  cursor->Close();
  return fflush(stdout) == 0 ? 0 : 1;
}
