// Writes to stdout and keeps why a write failed.
#include "sink.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <sys/stat.h>
#endif

namespace cursorcat {

namespace {

// Where an output write failed, or "" while none has.
std::string output_error;

// Keeps the reason of the first failure: errno's, else EIO's.
void KeepError() {
  if (output_error.empty()) output_error = strerror(errno ? errno : EIO);
}

// Whether stdout is an open stream.
bool OutputIsOpen() {
#if defined(_WIN32)
  int fd = _fileno(stdout);
  return fd >= 0 && _get_osfhandle(fd) != -1;
#else
  struct stat st;
  return fstat(fileno(stdout), &st) == 0;
#endif
}

}  // namespace

bool OpenOutput() {
  if (!OutputIsOpen()) {
    output_error = strerror(EBADF);
    return false;
  }
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as on Linux
#endif
  // The rows are gathered in the writer's own buffer; without a second one
  // in stdio, each write that fails is seen where it fails.
  setvbuf(stdout, nullptr, _IONBF, 0);
  return true;
}

bool WriteOutput(const char *bytes, size_t length) {
  if (!output_error.empty()) return false;
  errno = 0;
  if (length == 0 || fwrite(bytes, 1, length, stdout) == length) return true;
  KeepError();
  return false;
}

bool CloseOutput() {
  errno = 0;
  bool ok = fflush(stdout) == 0;
  if (!ok) KeepError();
  errno = 0;
  if (fclose(stdout) != 0 && ok) {
    ok = false;
    KeepError();
  }
  return ok && output_error.empty();
}

const std::string &OutputError() { return output_error; }

}  // namespace cursorcat
