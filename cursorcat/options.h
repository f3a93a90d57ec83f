// The command line: one table of flags that makes both the parser and the
// usage text, the mode a run is in, and the settings derived once from
// the flags and the file's name.
#ifndef VRIX_OPTIONS_H
#define VRIX_OPTIONS_H

#include <stdint.h>

#include <limits>
#include <string>

#include "text/encoding.h"

namespace cursorcat {

// What a run does.
enum class Mode {
  kRows,           // print the rows (the default)
  kCount,          // --count: print their number
  kInfo,           // --info: print the file's facts and counts
  kListEncodings,  // --list-encodings
  kHelp,           // --help
  kVersion,        // --version
};

// Everything a run needs from its command line, decided once.
struct Settings {
  Mode mode = Mode::kRows;
  std::string file;        // as given; "-" for standard input
  std::string format;      // "dbf" or "csv"
  std::string plugin_dir;  // "" to look in the default folders
  bool json = false;
  bool header = true;      // a dBase table's column names first
  bool row_numbers = false;
  bool summary = false;
  bool strict = false;
  bool progress = false;   // a progress line on stderr
  int64_t skip = 0;
  int64_t limit = std::numeric_limits<int64_t>::max();
  std::string encoding_given;  // --encoding's name, or "latin1" for --latin1
  bool decode = false;     // values decoded from encoding, which --encoding names
  Encoding encoding;

  // FILE as messages name it.
  std::string DisplayName() const { return file == "-" ? "standard input" : file; }
  // The name beside which a table's .cpg file is looked for: none for
  // standard input, which has no name and no folder.
  std::string NameForCpg() const { return file == "-" ? "" : file; }
};

// Reads the flags of the command line into *settings; kGoOn, or the exit
// code after saying why not.
int ParseCommandLine(int argc, char **argv, Settings *settings);

// Checks the file, then the settings that depend on its format; derives
// the format and the encoding --encoding names. kGoOn, or the exit code
// after saying why not.
int SettleFile(Settings *settings);

// The text --help prints.
std::string UsageText();

}  // namespace cursorcat

#endif
