// cursorcat's exit codes, as --help and docs/cursorcat.md list them.
#ifndef VRIX_EXIT_CODES_H
#define VRIX_EXIT_CODES_H

namespace cursorcat {

enum ExitCode {
  kExitOk = 0,
  kExitFailed = 1,    // cannot open, read, decode or write
  kExitUsage = 2,     // bad command line
  kExitWarned = 3,    // --strict and data the reading rules dropped
  kExitNoPlugin = 4,  // the plug-in cannot be loaded
  kGoOn = -1,         // no exit yet
};

}  // namespace cursorcat

#endif
