// The system's words for a failed call.
#include "system_message.h"

#include <errno.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace cursorcat {

// Call it directly after the failed call, since any system call in between may replace the stored
// error.
std::string LastSystemError() {
#if defined(_WIN32)
  return SystemMessage(GetLastError());
#else
  return strerror(errno);
#endif
}

#if defined(_WIN32)
std::string SystemMessage(unsigned long code) {
  char text[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, text, sizeof text, nullptr);
  // "Access is denied." with its line end becomes "Access is denied", ready to stand inside a
  // longer message.
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.'))
    n--;
  // n is 0 when the system has no text for the code.
  return n ? std::string(text, n) : "error " + std::to_string(code);
}
#endif

}  // namespace cursorcat
