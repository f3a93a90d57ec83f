// _lopen, _lread and _lclose over POSIX open, read and close.
#include "lfile_functions.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

// Opens without waiting: a FIFO with no writer would otherwise block the
// open until one appears. Reads then block as usual; with no writer a FIFO
// reads as an empty file.
extern "C" HFILE _lopen(const char *path, int mode) {
  static const int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  if (path == nullptr || mode < 0 || (mode & 3) > 2) return HFILE_ERROR;
  int fd;
  do fd = open(path, kAccess[mode & 3] | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return HFILE_ERROR;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    close(fd);
    return HFILE_ERROR;
  }
  return fd;
}

extern "C" UINT _lread(HFILE file, void *buffer, UINT count) {
  ssize_t n;
  do n = read(file, buffer, count);
  while (n < 0 && errno == EINTR);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

extern "C" HFILE _lclose(HFILE file) {
  return close(file) == 0 ? 0 : HFILE_ERROR;
}
