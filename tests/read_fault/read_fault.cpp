// Preloaded into cursorcat (LD_PRELOAD) to make reads fail as a failing
// disk or a broken stream would: once a file whose name, as /proc/self/fd
// shows it, holds one of the "+"-separated VRIX_READ_FAULT_NAMES (such as
// "lines.csv" or "pipe:") has given VRIX_READ_FAULT_AFTER bytes, each
// further read of it fails with EIO. With VRIX_READ_FAULT_STARTS=N, the
// reads from the start of such files after the first N fail: a check of
// how often the first bytes are read. With VRIX_TRUNCATE_FAULT set, every
// ftruncate fails with EIO, as on a failing disk. The plug-ins' reads and
// cursorcat's own go through it alike.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

enum { kTrackedDescriptors = 1024 };
long long given[kTrackedDescriptors];  // bytes given, where no offset tells
long long starts = 0;                  // reads from the start of a file

// The number in the variable name, or no limit when it is not set.
long long Limit(const char *name) {
  const char *text = getenv(name);
  return text ? atoll(text) : LLONG_MAX;
}

using ReadFunction = ssize_t (*)(int, void *, size_t);

// Whether reads of fd are to fail at some point.
bool Faulty(int fd) {
  const char *names = getenv("VRIX_READ_FAULT_NAMES");
  if (names == nullptr ||
      (getenv("VRIX_READ_FAULT_AFTER") == nullptr && getenv("VRIX_READ_FAULT_STARTS") == nullptr))
    return false;
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n < 0) return false;
  target[n] = 0;
  for (const char *p = names; *p;) {
    size_t length = strcspn(p, "+");
    if (length > 0 && memmem(target, static_cast<size_t>(n), p, length)) return true;
    p += length + (p[length] == '+');
  }
  return false;
}

}  // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count) {
  static ReadFunction real = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  if (!Faulty(fd)) return real(fd, buffer, count);
  const long long limit = Limit("VRIX_READ_FAULT_AFTER");
  const off_t offset = lseek(fd, 0, SEEK_CUR);
  const bool tracked = offset < 0 && fd >= 0 && fd < kTrackedDescriptors;
  const long long at = offset >= 0 ? offset : tracked ? given[fd] : 0;
  if (at >= limit || (at == 0 && ++starts > Limit("VRIX_READ_FAULT_STARTS"))) {
    errno = EIO;
    return -1;
  }
  if (count > static_cast<unsigned long long>(limit - at))
    count = static_cast<size_t>(limit - at);
  ssize_t got = real(fd, buffer, count);
  if (got > 0 && tracked) given[fd] += got;
  return got;
}

extern "C" int ftruncate(int fd, off_t length) {
  using TruncateFunction = int (*)(int, off_t);
  static TruncateFunction real =
      reinterpret_cast<TruncateFunction>(dlsym(RTLD_NEXT, "ftruncate"));
  if (getenv("VRIX_TRUNCATE_FAULT") == nullptr) return real(fd, length);
  errno = EIO;
  return -1;
}
