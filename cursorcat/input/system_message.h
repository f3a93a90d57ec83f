// The system's own words for why a call failed, as cursorcat's messages
// quote them.
#ifndef VRIX_SYSTEM_MESSAGE_H
#define VRIX_SYSTEM_MESSAGE_H

#include <string>

namespace cursorcat {

// Why the last file call failed: errno's text, or on Windows the text of
// GetLastError()'s code.
std::string LastSystemError();

#if defined(_WIN32)
// The system's words for a Windows error code, without the line end.
std::string SystemMessage(unsigned long code);
#endif

}  // namespace cursorcat

#endif
