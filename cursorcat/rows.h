// The runs that read the rows through the plug-in: printing them, or with
// --count their number, then the warnings, the summary and the exit code.
#ifndef VRIX_ROWS_H
#define VRIX_ROWS_H

#include "options.h"

namespace cursorcat {

// Prints what the settings ask for of the rows; the exit code.
int RunRows(const Settings &settings);

}  // namespace cursorcat

#endif
