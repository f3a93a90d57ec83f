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

// The modes that read a file.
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
// flag without one), the modes in which it does something, its usage text
// (lines after the first start with a line end), and what it does, which
// is false after saying why its value is wrong.
struct Flag {
  const char *name;
  const char *value;
  unsigned modes;
  const char *help;
  bool (*take)(const std::string &value, Reading *r);
};

// Sets the mode, unless a flag before chose one.
void ChooseMode(Reading *r, Mode mode) {
  if (r->settings->mode == Mode::kRows) r->settings->mode = mode;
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
    {"--format", "dbf|csv", kFileModes, "read FILE as a dBase table or a CSV file", TakeFormat},
    {"--json", nullptr, kFileModes, "print one JSON array of strings per line",
     [](const std::string &, Reading *r) { return r->settings->json = true; }},
    {"--encoding", "NAME", kFileModes,
     "decode values from NAME (cp1252, cp850, latin1,\nISO-8859-2, GBK, ...) into UTF-8",
     [](const std::string &value, Reading *r) {
       r->settings->encoding_given = value;
       return true;
     }},
    {"--list-encodings", nullptr, ~0u, "print the names --encoding takes, a line a set",
     [](const std::string &, Reading *r) {
       r->settings->mode = Mode::kListEncodings;
       return true;
     }},
    {"--latin1", nullptr, kFileModes, "short for --encoding=latin1",
     [](const std::string &, Reading *r) { return r->latin1 = true; }},
    {"--no-header", nullptr, Bit(Mode::kRows), "leave out a dBase table's column names",
     [](const std::string &, Reading *r) { return r->no_header = true; }},
    {"--row-numbers", nullptr, Bit(Mode::kRows),
     "begin each row with its record number (dBase:\nfrom 1, deleted records counted; column "
     "name\n\"record\") or line number (CSV: from 1, CR, LF\nor CR LF ending a line)",
     [](const std::string &, Reading *r) { return r->settings->row_numbers = true; }},
    {"--summary", nullptr, kRowModes, "after the rows, print the file's counts on stderr",
     [](const std::string &, Reading *r) { return r->settings->summary = true; }},
    {"--info", nullptr, Bit(Mode::kInfo),
     "print the file's facts and counts, not its rows\n(with --json as one JSON object)",
     [](const std::string &, Reading *r) {
       ChooseMode(r, Mode::kInfo);
       return true;
     }},
    {"--strict", nullptr, kFileModes, "exit with 3 when a warning says data was dropped",
     [](const std::string &, Reading *r) { return r->settings->strict = true; }},
    {"--count", nullptr, Bit(Mode::kCount), "print the number of rows instead of the rows",
     [](const std::string &, Reading *r) {
       ChooseMode(r, Mode::kCount);
       return true;
     }},
    {"--skip", "N", kRowModes,
     "leave out the first N rows (the warnings and the\nexit code are as without it)",
     [](const std::string &value, Reading *r) {
       return TakeRowCount("--skip", value, &r->settings->skip);
     }},
    {"--limit", "N", kRowModes,
     "print at most N rows (the warnings and the exit\ncode are as without it)",
     [](const std::string &value, Reading *r) {
       return TakeRowCount("--limit", value, &r->settings->limit);
     }},
    {"--no-progress", nullptr, kRowModes,
     "no progress line; one shows on stderr, when it is a\nterminal, after a second of "
     "reading rows",
     [](const std::string &, Reading *r) { return r->no_progress = true; }},
    {"--plugin-dir", "DIR", kRowModes,
     "where the plug-ins are (default: beside cursorcat,\nelse " VRIX_PLUGIN_DIR_FROM_BIN
     " from its folder)",
     [](const std::string &value, Reading *r) {
       r->settings->plugin_dir = value;
       return true;
     }},
    {"--version", nullptr, ~0u, "print the version",
     [](const std::string &, Reading *r) {
       r->settings->mode = Mode::kVersion;
       return true;
     }},
    {"--help", nullptr, ~0u, "show this text",
     [](const std::string &, Reading *r) {
       r->settings->mode = Mode::kHelp;
       return true;
     }},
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
    "An option's value may follow it or an '='; -- ends the options. Exit\n"
    "codes: 0 done, 1 the file cannot be opened, read or decoded, or the\n"
    "output cannot be written, 2 a bad command line, 3 --strict and a\n"
    "warning, 4 the plug-in cannot be loaded.\n";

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
    if (flag->modes == ~0u) return kGoOn;  // --help, --version, --list-encodings
  }
  if (r.latin1 && !TakeLatin1(s)) return kExitUsage;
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
    std::string left = std::string("  ") + flag.name + (flag.value ? std::string(" ") + flag.value : "");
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
