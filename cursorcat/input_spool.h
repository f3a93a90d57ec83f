// What cursorcat reads: a regular file as it is named, or anything else (a
// pipe, a FIFO, standard input, a device) first copied into a temporary
// spool file, so the plug-in opens a regular file by its path as a host
// would and cursorcat's checks read the same bytes again.
#ifndef VRIX_INPUT_SPOOL_H
#define VRIX_INPUT_SPOOL_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace cursorcat {

// A file read forward through the system's own read calls.
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader &) = delete;
  FileReader &operator=(const FileReader &) = delete;
  ~FileReader();

  // Opens path for reading; false, with error() set, when it cannot.
  bool Open(const std::string &path);
  // Reads standard input; it is not closed.
  void OpenStandardInput();
  // Whether the file opened is neither a regular file nor a folder: a
  // pipe, a FIFO, a socket or a device.
  bool IsStream() const;
  // Reads up to size bytes: the count, 0 at the end, -1 when the read
  // fails (error() says why). A pipe's writer closing is its end.
  int64_t Read(void *buffer, size_t size);
  const std::string &error() const { return error_; }

 private:
  intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE
  bool owned_ = false;
  std::string error_;
};

// The file the plug-in and the checks open for the name given.
struct Input {
  std::string path;        // the name itself, or the spool's path
  bool spooled = false;
  std::string read_error;  // why reading the stream failed; "" when it did not
  std::string failure;     // why no spool could be made; "" when it was
};

// Takes name ("-" for standard input) as it is when it is a regular file,
// a folder or nothing that opens (the plug-in's refusal says why), and
// otherwise spools it, in format "dbf" or "csv", to a temporary file in
// TMPDIR (or /tmp; on Windows the folder GetTempPath gives). Spooling
// stops once the rest cannot change what cursorcat prints: past the first
// 8192 bytes of a CSV line, which end the rows, or after the first 8192
// bytes of a table whose header the plug-in refuses. When a read fails the
// spool keeps the whole lines, or records, before it. The spool is removed
// at exit and on SIGINT, SIGTERM, SIGHUP and SIGPIPE (console control
// events on Windows); on Linux its name is gone as soon as it is made.
Input PrepareInput(const std::string &name, const std::string &format);

// Whether a console control event asks cursorcat to stop (Windows): the
// rows stop so the plug-in closes the spool and it can be removed.
bool StopRequested();

// Reads a regular file to its end; why a read failed, or "" when none did
// (or the file is gone or is no regular file).
std::string ReadThrough(const std::string &path);

}  // namespace cursorcat

#endif
