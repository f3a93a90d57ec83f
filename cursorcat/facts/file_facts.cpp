// The file's size and end.
#include "file_facts.h"

#include "../../dbf/dbf_records.h"
#include "../input/file_access.h"

namespace cursorcat {

// Writes the size and last byte of a file only when its end can be read, and None for both
// otherwise.
void WriteFileFacts(const Input &input, InfoWriter *w) {
  FileEnd end;
  // A cut input is never asked for its end, and end is used below only when known is true.
  const bool known = !input.cut && ReadFileEnd(input.path, &end);
  w->Fact("file size, bytes", "file_size", known ? Number(end.size) : None());
  w->Fact("read", "read_whole_file",
          input.cut ? Worded(Flag(false), "the stream as far as its rows go, not to its end; "
                                          "the facts are of the bytes read")
                    : JsonOnly(Flag(true)));
  // A file with no last byte gives false here, not None.
  w->Fact("ends with the end byte 0x1A", "ends_with_end_byte",
          known ? Flag(end.has_last && end.last == kDBFEndOfFileByte) : None());
}

}  // namespace cursorcat
