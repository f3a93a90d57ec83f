// What the process holds that a cursor could leave behind: open files, host
// strings and host cursor objects, and the heap in use. Tests take a
// snapshot before opens and compare after the closes.
#ifndef VRIX_TESTS_HOLDINGS_H
#define VRIX_TESTS_HOLDINGS_H

#include <stddef.h>

#include <filesystem>
#include <ostream>

#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(_WIN32)
#include <malloc.h>
#endif

#include "inprocess_host.h"

namespace testsupport {

// Number of open file descriptors (/proc/self/fd), or -1 where the
// platform does not say.
inline int OpenFileCount() {
#if defined(__linux__)
  int count = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    count++;
  return ec ? -1 : count;
#else
  return -1;
#endif
}

// Bytes of heap in use (glibc's mallinfo2, or the blocks in use in the C
// run-time's heap on Windows), or 0 where that is not known: other C
// libraries, and builds whose allocator the address sanitizer replaces (its
// leak check covers those).
inline size_t HeapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33) && \
    !defined(__SANITIZE_ADDRESS__)
  return mallinfo2().uordblks;
#elif defined(_WIN32)
  size_t used = 0;
  _HEAPINFO block = {};
  while (_heapwalk(&block) == _HEAPOK)
    if (block._useflag == _USEDENTRY) used += block._size;
  return used;
#else
  return 0;
#endif
}

struct Holdings {
  int open_files;
  size_t strings;
  size_t cursors;
  bool operator==(const Holdings &) const = default;
};

inline Holdings CurrentHoldings() {
  inprocess::Host &host = inprocess::Host::Get();
  return {OpenFileCount(), host.LiveStrings(), host.LiveCursors()};
}

inline std::ostream &operator<<(std::ostream &out, const Holdings &h) {
  return out << h.open_files << " files, " << h.strings << " strings, "
             << h.cursors << " cursors";
}

}  // namespace testsupport

#endif
