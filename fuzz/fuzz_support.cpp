// The fuzz targets' shared plumbing.
#include "fuzz_support.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzzsupport {

void Fail(const char *file, int line, const char *condition,
          const char *message) {
  fprintf(stderr, "%s:%d: check failed: %s: %s\n", file, line, condition,
          message);
  abort();
}

inprocess::Plugin &LoadedPlugin(const char *name) {
  // Initialised by the first call only, so the name passed to later calls is ignored and one
  // process serves a single plug-in.
  static std::unique_ptr<inprocess::Plugin> plugin = [name] {
    inprocess::Plugin::Options options;
    options.private_copy = false;  // the built library itself
    std::string error;
    auto loaded = inprocess::LoadPlugin(name, options, &error);
    // A library that loads without registering both its method and its cursor counts as a failed
    // load.
    if (!loaded || !loaded->method_definition() ||
        !loaded->cursor_definition()) {
      fprintf(stderr, "cannot load %s: %s\n",
              inprocess::PluginPath(name).c_str(), error.c_str());
      exit(2);
    }
    return loaded;
  }();
  return *plugin;
}

std::string WriteInput(const uint8_t *data, size_t size) {
  // The descriptor stays open for the life of the process, which keeps the returned path usable; a
  // baseline from Current() belongs after the first call, since creating the file can use up the
  // lowest free number.
  static const int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0, "memfd_create");
  // Drops the previous input first: 10 bytes written over 100 would otherwise leave 90 old ones
  // behind.
  FUZZ_CHECK(ftruncate(fd, 0) == 0, "ftruncate");
  for (size_t done = 0; done < size;) {
    // A short write just goes round again from the new offset; an empty input skips the loop and
    // leaves an empty file.
    ssize_t n = pwrite(fd, data + done, size - done, done);
    FUZZ_CHECK(n > 0, "pwrite");
    done += static_cast<size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

// The descriptor number the next open would get.
static int LowestFreeFd() {
  // POSIX hands out the lowest unused number, so if 5 was free and an open leaks it, the answer
  // moves to 6 or higher.
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd;
}

Holdings Current() {
  inprocess::Host &host = inprocess::Host::Get();
  return {host.LiveStrings(), host.LiveCursors(), LowestFreeFd(),
          host.Errors().size()};
}

// Reads every byte of a value so the sanitizer sees any that lies outside
// the plug-in's memory; returns a sum so the reads are not optimised out.
static unsigned Touch(const char *bytes, int32_t length) {
  unsigned sum = 0;
  for (int32_t i = 0; i < length; i++)
    sum += static_cast<unsigned char>(bytes[i]);
  return sum;
}

MaskPath PathFor(MaskPath chosen) {
  // Read once, so later changes to the environment have no effect; null when the variable is
  // unset.
  static const char *name = getenv("FUZZ_MASK_PATH");
  return RunningPathNamed(name, chosen);
}

void CheckBuffer(const ReadBuffer &in) {
  FUZZ_CHECK(in.scan <= in.fill && in.fill <= kReadBufferSize,
             "scan position and fill count out of order");
}

void CheckValue(const ReadBuffer &in, const char *bytes, int32_t length) {
  const char *begin = reinterpret_cast<const char *>(in.bytes);
  FUZZ_CHECK(bytes != nullptr && length >= 0, "a value without bytes");
  // The end may touch the fill count: with 100 bytes filled, offset 90 takes length 10 but not 11.
  FUZZ_CHECK(bytes >= begin && bytes + length <= begin + in.fill,
             "a value outside the buffered bytes");
  // Volatile forces the sum to be stored, which keeps the reads in Touch alive.
  static volatile unsigned sink;
  sink = sink + Touch(bytes, length);
}

}  // namespace fuzzsupport
