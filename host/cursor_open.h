// The steps both cursors share: the open from a FolderItem to a host
// cursor, the release when that fails, and the writing of a value to the
// column-value callback's out arguments.
#ifndef VRIX_CURSOR_OPEN_H
#define VRIX_CURSOR_OPEN_H

#include <stddef.h>

#include "vrix.h"

// What a cursor adds to the shared open. Its state begins with its
// ReadBuffer.
struct CursorKind {
  size_t state_size;
  // Reads what the cursor needs before the host gets it; false refuses.
  bool (*prepare)(void *state);
  // Gives up what the state holds, closes the file and frees the state.
  void (*release)(void *state);
  const DBCursorDefinition *definition;
};

// Asks the host for the item's path, makes a zeroed state with the file
// open in its ReadBuffer, prepares it and wraps it in a host cursor; null,
// with everything taken released, when any step fails.
DatabaseCursor OpenCursorOfKind(FolderItem item, const CursorKind &kind);

// Writes a value to the out arguments that are given; each may be null.
inline void WriteColumnValue(const char *bytes, unsigned char type,
                             int32_t length, const char **value,
                             unsigned char *type_out, int32_t *length_out) {
  if (value) *value = bytes;
  if (type_out) *type_out = type;
  if (length_out) *length_out = length;
}

#endif
