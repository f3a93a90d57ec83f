// The columns of a dBase table whose fields hold binary numbers, dates or
// memo block pointers rather than text, and how JSON output writes them.
#ifndef VRIX_BINARY_COLUMNS_H
#define VRIX_BINARY_COLUMNS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace cursorcat {

// The width of each of the first `columns` fields of a table whose first
// read gave these bytes when its bytes are binary, 0 when they are text.
// A column past the descriptors the bytes hold is text.
std::vector<int> BinaryFieldWidths(const unsigned char *bytes, size_t count,
                                   int32_t columns);

// Appends a binary field's bytes as lowercase hex, two digits a byte. The
// cursor drops the spaces at the end of every value; they are put back up
// to the field's width, so the digits give back the stored bytes exactly.
void AppendFieldHex(const char *bytes, size_t length, int width, std::string *out);

}  // namespace cursorcat

#endif
