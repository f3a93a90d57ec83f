// What cursorcat reads: a regular file as it is named, or anything else (a
// pipe, a FIFO, standard input, a device) first copied into a temporary
// spool file, so the plug-in opens a regular file by its path as a host
// would and cursorcat's checks read the same bytes again.
#ifndef VRIX_SPOOL_H
#define VRIX_SPOOL_H

#include <string>

namespace cursorcat {

// The file the plug-in and the checks open for the name given.
struct Input {
  std::string path;        // the name itself, or the spool's path
  bool spooled = false;
  bool cut = false;        // the copy stopped before the stream's end
  std::string read_error;  // why reading the stream failed; "" when it did not
  std::string failure;     // why no whole spool could be made; "" when it was
};

// Takes name ("-" for standard input) as it is when it is a regular file,
// a folder or nothing that opens (the plug-in's refusal says why), and
// otherwise spools it, in format "dbf" or "csv", to a temporary file in
// TMPDIR (or /tmp; on Windows the folder GetTempPath gives). Spooling
// stops once the rest cannot change what cursorcat prints: past the first
// 8192 bytes of a CSV line, which end the rows, or after the first 8192
// bytes of a table whose header the plug-in refuses. When a read fails the
// spool is cut to the whole lines, or records, before it; a cut that fails
// is a failure of the spool. The spool is removed
// at exit and on SIGINT, SIGTERM, SIGHUP and SIGPIPE (console control
// events on Windows); on Linux its name is gone as soon as it is made.
Input PrepareInput(const std::string &name, const std::string &format);

// Whether a console control event asks cursorcat to stop (Windows): the
// rows stop so the plug-in closes the spool and it can be removed.
bool StopRequested();

}  // namespace cursorcat

#endif
