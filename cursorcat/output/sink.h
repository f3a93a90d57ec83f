// Standard output as cursorcat writes it: unbuffered by stdio (the writers
// gather their own bytes), binary on Windows, and every failure kept.
#ifndef VRIX_SINK_H
#define VRIX_SINK_H

#include <stddef.h>

#include <string>

namespace cursorcat {

// Makes stdout ready for writing; false, keeping the reason, when it is no
// open stream (a closed descriptor 1 could otherwise be taken by a file
// cursorcat opens).
bool OpenOutput();

// Writes bytes to stdout; false, keeping the reason, when that fails.
bool WriteOutput(const char *bytes, size_t length);

// Flushes and closes stdout; false, keeping the reason, when that fails.
bool CloseOutput();

// Why an output write failed, or "" while none has.
const std::string &OutputError();

}  // namespace cursorcat

#endif
