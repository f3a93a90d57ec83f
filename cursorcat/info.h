// The --info mode: the facts and counts of the file instead of its rows.
#ifndef VRIX_INFO_H
#define VRIX_INFO_H

#include "options.h"

namespace cursorcat {

// Prints the file's facts and counts, from one pass of the plug-ins' own
// readers, with the warnings as in every run; the exit code.
int RunInfo(const Settings &settings);

}  // namespace cursorcat

#endif
