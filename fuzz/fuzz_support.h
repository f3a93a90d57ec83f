// What both fuzz targets share: the plug-in loaded once through the test
// host, the input written to an in-memory file, the host's accounting of
// strings, cursors and file descriptors around each open, and a check that
// stops the run with a message.
#ifndef VRIX_FUZZ_SUPPORT_H
#define VRIX_FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "../host/read_buffer.h"
#include "../tests/path_choice/path_choice.h"
#include "inprocess_host.h"

namespace fuzzsupport {

// Aborts with the message when the condition does not hold, so libFuzzer
// keeps the input as a finding.
#define FUZZ_CHECK(condition, message)                                \
  ((condition) ? (void)0                                              \
               : fuzzsupport::Fail(__FILE__, __LINE__, #condition, message))
[[noreturn]] void Fail(const char *file, int line, const char *condition,
                       const char *message);

// The built plug-in ("dbfcursor" or "csvcursor") beside this executable,
// loaded once and registered through VRIXPluginMain with the in-process host.
inprocess::Plugin &LoadedPlugin(const char *name);

// Replaces the contents of this process's in-memory file with the input and
// returns a path that opens it afresh (/proc/self/fd/N), so the plug-in
// reaches it through its ordinary file layer.
std::string WriteInput(const uint8_t *data, size_t size);

// What the process holds that an open may leak: host strings, host cursor
// objects, and the lowest free file descriptor.
struct Holdings {
  size_t strings;
  size_t cursors;
  int lowest_free_fd;
  size_t host_errors;
  bool operator==(const Holdings &) const = default;
};
Holdings Current();

// The mask path each opened cursor is set to: the one FUZZ_MASK_PATH
// names ("avx2", "ssse3", "sse2", "neon", "words") where this processor
// runs it, else the one the cursor chose.
// The plug-in is loaded as a library, so the path is set in the cursor's
// state after the open, and the reads the open made keep the masks made
// on the cursor's own path.
MaskPath PathFor(MaskPath chosen);

// Checks 0 <= scan position <= fill count <= buffer size.
void CheckBuffer(const ReadBuffer &in);
// Checks that the value lies inside the valid bytes of the cursor's buffer
// and reads every byte of it, so the sanitizer sees any that does not.
void CheckValue(const ReadBuffer &in, const char *bytes, int32_t length);

}  // namespace fuzzsupport

#endif
