// The facts of the file itself, whatever its format: its size, whether it
// was read to its end and whether it ends with the 0x1A end byte.
#ifndef VRIX_FILE_FACTS_H
#define VRIX_FILE_FACTS_H

#include "../input/spool.h"
#include "../output/info_writer.h"

namespace cursorcat {

// Writes the file facts of input; a stream whose copy stopped where the
// rows end has neither size nor end byte.
void WriteFileFacts(const Input &input, InfoWriter *w);

}  // namespace cursorcat

#endif
