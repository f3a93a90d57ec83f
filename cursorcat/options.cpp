// The flag table, the parser and the usage text made from it, and the
// settings derived from the flags and the file's name.
#include "options.h"

#include <stdio.h>

#include <filesystem>
#include <vector>

#include "exit_codes.h"
#include "input/file_access.h"
#include "progress.h"

namespace cursorcat {

namespace {

// A mode as a bit of a set of modes.
constexpr unsigned Bit(Mode mode) { return 1u << static_cast<unsigned>(mode); }

// The modes that read a file. --no-progress and --plugin-dir say how
// cursorcat runs rather than what it prints, and a script or an alias
// passes them every time, so they are taken in every one of these modes,
// even where the mode shows no progress line and loads no plug-in.
constexpr unsigned kRowModes = Bit(Mode::kRows) | Bit(Mode::kCount);
constexpr unsigned kFileModes = kRowModes | Bit(Mode::kInfo);

// The command line as it is read, before the settings are derived.
struct Reading {
  Settings *settings;
  bool latin1 = false;
  bool no_header = false;
  bool no_progress = false;
};

// One flag: its name, the name of its value in the usage text (null for a
// flag without one), the modes in which it does something, the mode it
// chooses (kRows: none), its usage text (lines after the first start with
// a line end), and what else it does, which is false after saying why its
// value is wrong.
struct Flag {
  const char *name;
  const char *value;
  unsigned modes;
  Mode mode;
  const char *help;
  bool (*take)(const std::string &value, Reading *r);
};

// For the flags that only choose a mode.
bool TakeNothing(const std::string &, Reading *) { return true; }

// Whether the mode prints what the program knows, reading no file.
bool IsInformation(Mode mode) {
  return mode == Mode::kListEncodings || mode == Mode::kHelp || mode == Mode::kVersion;
}

// Takes the value of --skip or --limit, a count of rows written in digits
// (one too large for any file is as good as no limit); false, with a
// message printed, for anything else.
bool TakeRowCount(const char *option, const std::string &value, int64_t *count) {
  if (value.find_first_not_of("0123456789") != std::string::npos) {
    fprintf(stderr, "cursorcat: %s takes a number of rows, 0 or more, not '%s'\n",
            option, value.c_str());
    return false;
  }
  const int64_t most = std::numeric_limits<int64_t>::max();
  *count = 0;
  for (char digit : value)
    *count = *count > (most - (digit - '0')) / 10 ? most : *count * 10 + (digit - '0');
  return true;
}

// Takes --format's value, dbf or csv in any case.
bool TakeFormat(const std::string &value, Reading *r) {
  r->settings->format = LowerAscii(value);
  if (r->settings->format == "dbf" || r->settings->format == "csv") return true;
  fprintf(stderr, "cursorcat: unknown format '%s' (dbf or csv)\n", value.c_str());
  return false;
}

const Flag kFlags[] = {
    {"--format", "dbf|csv", kFileModes, Mode::kRows,
     "read FILE as a dBase table or a CSV file", TakeFormat},
    {"--json", nullptr, kFileModes, Mode::kRows, "print one JSON array of strings per line",
     [](const std::string &, Reading *r) { return r->settings->json = true; }},
    {"--encoding", "NAME", kFileModes, Mode::kRows,
     "decode values from NAME (cp1252, cp850, latin1,\nISO-8859-2, GBK, ...) into UTF-8",
     [](const std::string &value, Reading *r) {
       r->settings->encoding_given = value;
       return true;
     }},
    {"--list-encodings", nullptr, Bit(Mode::kListEncodings), Mode::kListEncodings,
     "print the names --encoding takes, a line a set", TakeNothing},
    {"--latin1", nullptr, kFileModes, Mode::kRows, "short for --encoding=latin1",
     [](const std::string &, Reading *r) { return r->latin1 = true; }},
    {"--no-header", nullptr, Bit(Mode::kRows), Mode::kRows,
     "leave out a dBase table's column names",
     [](const std::string &, Reading *r) { return r->no_header = true; }},
    {"--row-numbers", nullptr, Bit(Mode::kRows), Mode::kRows,
     "begin each row with its record number (dBase:\nfrom 1, deleted records counted; column "
     "name\n\"record\") or line number (CSV: from 1, CR, LF\nor CR LF ending a line)",
     [](const std::string &, Reading *r) { return r->settings->row_numbers = true; }},
    {"--summary", nullptr, kRowModes, Mode::kRows,
     "after the rows, print the file's counts on stderr",
     [](const std::string &, Reading *r) { return r->settings->summary = true; }},
    {"--info", nullptr, Bit(Mode::kInfo), Mode::kInfo,
     "print the file's facts and counts, not its rows\n(with --json as one JSON object)",
     TakeNothing},
    {"--strict", nullptr, kFileModes, Mode::kRows,
     "exit with 3 when a warning says data was dropped",
     [](const std::string &, Reading *r) { return r->settings->strict = true; }},
    {"--count", nullptr, Bit(Mode::kCount), Mode::kCount,
     "print the number of rows instead of the rows", TakeNothing},
    {"--skip", "N", kRowModes, Mode::kRows,
     "leave out the first N rows (the warnings and the\nexit code are as without it)",
     [](const std::string &value, Reading *r) {
       return TakeRowCount("--skip", value, &r->settings->skip);
     }},
    {"--limit", "N", kRowModes, Mode::kRows,
     "print at most N rows (the warnings and the exit\ncode are as without it)",
     [](const std::string &value, Reading *r) {
       return TakeRowCount("--limit", value, &r->settings->limit);
     }},
    {"--no-progress", nullptr, kFileModes, Mode::kRows,
     "no progress line; one shows on stderr, when it is a\nterminal, after a second of "
     "reading rows",
     [](const std::string &, Reading *r) { return r->no_progress = true; }},
    {"--plugin-dir", "DIR", kFileModes, Mode::kRows,
     "where the plug-ins are (default: beside cursorcat,\nelse " VRIX_PLUGIN_DIR_FROM_BIN
     " from its folder)",
     [](const std::string &value, Reading *r) {
       r->settings->plugin_dir = value;
       return true;
     }},
    {"--version", nullptr, Bit(Mode::kVersion), Mode::kVersion, "print the version",
     TakeNothing},
    {"--help", nullptr, Bit(Mode::kHelp), Mode::kHelp, "show this text", TakeNothing},
};

const char kUsageHead[] =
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
    "options:\n";

const char kUsageTail[] =
    "\n"
    "A dBase table's binary fields (FoxPro integer, currency, datetime,\n"
    "double, memo pointers, _NullFlags) are written as hex in JSON.\n"
    "\n"
    "An option's value may follow it or an '='; -- ends the options. Options\n"
    "that do nothing together are refused. Exit codes: 0 done, 1 the file\n"
    "cannot be opened, read or decoded, or the output cannot be written, 2 a\n"
    "bad command line, 3 --strict and a warning, 4 the plug-in cannot be\n"
    "loaded.\n";

// The flag arg names, given as "NAME", "NAME=VALUE" or, for -h, "-h"; null
// for none. *inline_value tells whether the value came after an '='.
const Flag *FindFlag(const std::string &arg, bool *inline_value) {
  const std::string name = arg.substr(0, arg.find('='));
  *inline_value = name.size() < arg.size();
  for (const Flag &flag : kFlags)
    if (name == flag.name || (arg == "-h" && std::string(flag.name) == "--help"))
      return *inline_value && !flag.value ? nullptr : &flag;
  return nullptr;
}

// Takes a FILE operand; false, with a message printed, for a second one.
bool TakeFile(const std::string &arg, Settings *s) {
  if (!s->file.empty()) {
    fprintf(stderr, "cursorcat: one FILE only; see --help\n");
    return false;
  }
  s->file = arg;
  return true;
}

// Refuses a flag given in a mode where it does nothing, naming both it and
// chooser, the flag that chose the mode; false after saying so.
bool FlagsAgree(const std::vector<const Flag *> &given, Mode mode, const Flag *chooser) {
  for (const Flag *flag : given) {
    if (flag->modes & Bit(mode)) continue;
    fprintf(stderr, "cursorcat: %s does nothing with %s; leave one out\n", flag->name,
            chooser->name);
    return false;
  }
  return true;
}

// Turns --latin1 into the encoding it is short for; false when --encoding
// names another.
bool TakeLatin1(Settings *s) {
  Encoding given;
  if (!s->encoding_given.empty() &&
      !(ParseEncodingName(s->encoding_given, &given) && given.kind == Encoding::kLatin1)) {
    fprintf(stderr, "cursorcat: --latin1 and --encoding=%s disagree\n",
            s->encoding_given.c_str());
    return false;
  }
  s->encoding_given = "latin1";
  return true;
}

// "dbf" or "csv" from the file's extension, or "".
std::string FormatFromExtension(const std::string &file) {
  std::string ext = LowerAscii(std::filesystem::path(file).extension().string());
  if (ext == ".dbf") return "dbf";
  if (ext == ".csv") return "csv";
  return "";
}

}  // namespace

int ParseCommandLine(int argc, char **argv, Settings *s) {
  Reading r{s};
  std::vector<const Flag *> given;
  const Flag *chooser = nullptr;  // the flag that chose the mode
  bool options_ended = false;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    bool inline_value = false;
    const Flag *flag = options_ended ? nullptr : FindFlag(arg, &inline_value);
    if (!flag) {
      if (!options_ended && arg == "--") {
        options_ended = true;
        continue;
      }
      if (!options_ended && arg.size() > 1 && arg[0] == '-') {
        fprintf(stderr, "cursorcat: unknown option '%s'; see --help\n", arg.c_str());
        return kExitUsage;
      }
      if (!TakeFile(arg, s)) return kExitUsage;
      continue;
    }
    std::string value;
    if (inline_value) value = arg.substr(arg.find('=') + 1);
    else if (flag->value && i + 1 < argc) value = argv[++i];
    if (flag->value && value.empty()) {
      fprintf(stderr, "cursorcat: %s needs a value; see --help\n", flag->name);
      return kExitUsage;
    }
    if (!flag->take(value, &r)) return kExitUsage;
    if (IsInformation(flag->mode)) {  // the rest of the line does not matter
      s->mode = flag->mode;
      return kGoOn;
    }
    if (flag->mode != Mode::kRows && !chooser) {
      s->mode = flag->mode;
      chooser = flag;
    }
    given.push_back(flag);
  }
  if (!FlagsAgree(given, s->mode, chooser) || (r.latin1 && !TakeLatin1(s))) return kExitUsage;
  if (s->file.empty()) {
    fprintf(stderr, "cursorcat: no FILE given; see --help\n");
    return kExitUsage;
  }
  s->header = !r.no_header;
  // The rows on a terminal show the progress themselves, and a line among
  // them would disturb them.
  s->progress = !r.no_progress && (s->mode == Mode::kCount || !IsTerminal(stdout));
  return kGoOn;
}

int SettleFile(Settings *s) {
  // Standard input is no path; any other file must be there and no folder.
  std::string problem = s->file == "-" ? "" : PathProblem(s->file);
  if (!problem.empty()) {
    fprintf(stderr, "cursorcat: cannot open %s: %s\n", s->file.c_str(), problem.c_str());
    return kExitFailed;
  }
  if (s->format.empty()) s->format = FormatFromExtension(s->file);
  if (s->format.empty()) {
    if (s->file == "-")
      fprintf(stderr, "cursorcat: standard input (-) needs --format=dbf or --format=csv\n");
    else
      fprintf(stderr,
              "cursorcat: cannot tell the format of %s from its extension; "
              "give --format=dbf or --format=csv\n",
              s->file.c_str());
    return kExitUsage;
  }
  if (!s->header && s->format == "csv") {
    fprintf(stderr,
            "cursorcat: --no-header does nothing for a CSV file: its first "
            "line is a row, not column names\n");
    return kExitUsage;
  }
  if (s->encoding_given.empty()) return kGoOn;
  if (!ParseEncodingName(s->encoding_given, &s->encoding)) {
    fprintf(stderr, "cursorcat: unknown encoding '%s'; cursorcat --list-encodings "
                    "names them\n",
            s->encoding_given.c_str());
    return kExitUsage;
  }
  s->decode = true;
  return kGoOn;
}

std::string UsageText() {
  const size_t kHelpColumn = 23;
  std::string text = kUsageHead;
  for (const Flag &flag : kFlags) {
    std::string left = std::string("  ") + flag.name;
    if (flag.value) left += std::string(" ") + flag.value;
    left.append(left.size() + 2 > kHelpColumn ? 2 : kHelpColumn - left.size(), ' ');
    text += left;
    for (const char *p = flag.help; *p; p++) {
      text += *p;
      if (*p == '\n') text.append(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text + kUsageTail;
}

}  // namespace cursorcat
