// _lopen, _lread and _lclose over POSIX open, read and close.
#include "lfile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" HFILE _lopen(const char *path, int mode) {
  static const int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  if (path == nullptr || mode < 0 || (mode & 3) > 2) return HFILE_ERROR;
  int fd;
  do fd = open(path, kAccess[mode & 3] | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? HFILE_ERROR : fd;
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
