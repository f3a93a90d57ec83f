// How cursorcat opens and reads files itself: why a path names nothing the
// plug-ins could read, the first read as they make it, and a file read
// forward through the system's own calls.
#ifndef VRIX_FILE_ACCESS_H
#define VRIX_FILE_ACCESS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "../../host/read_buffer.h"

namespace cursorcat {

enum {
  kFirstReadSize = kReadBufferSize,  // the plug-ins' first read of a file
  kChunkSize = 1 << 16,  // what cursorcat's own reads through a file ask for
};

// Why the path names no file the plug-ins could read, from the file system
// alone: "no such file", "is a directory", "path too long", "permission
// denied" (a folder on the way cannot be searched) or the system's own
// words; "" when it names something that is not a folder.
std::string PathProblem(const std::string &path);

// The first read of a file (up to 8192 bytes) as the plug-ins make it; ""
// when it succeeds, else why the file cannot be opened or read: "no such
// file", "permission denied", "is a directory", "path too long", "not
// readable: ..." or the system's own words.
std::string FirstRead(const std::string &path, std::vector<unsigned char> *bytes);

// Opens the regular file at path through the plug-ins' read buffer; false
// when it is no regular file or cannot be opened.
bool OpenRegular(const std::string &path, ReadBuffer *buffer);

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

// A regular file's size and its last byte.
struct FileEnd {
  int64_t size = 0;
  bool has_last = false;  // false for an empty file
  unsigned char last = 0;
};

// The size and the last byte of the regular file at path; false when it is
// no regular file or they cannot be read.
bool ReadFileEnd(const std::string &path, FileEnd *out);

// Reads a regular file to its end; why a read failed, or "" when none did
// (or the file is gone or is no regular file).
std::string ReadThrough(const std::string &path);

}  // namespace cursorcat

#endif
