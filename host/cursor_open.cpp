// The open both cursors share.
#include "cursor_open.h"

#include <stdlib.h>

#include "entry.h"
#include "read_buffer.h"

DatabaseCursor OpenCursorOfKind(FolderItem item, const CursorKind &kind) {
  HostString path = VRIXpathFromFolderItem(item);
  if (path == nullptr) return nullptr;
  void *state = calloc(1, kind.state_size);
  if (state == nullptr) return nullptr;
  if (!ReadBufferOpen(static_cast<ReadBuffer *>(state), HostStringText(path))) {
    // Nothing is open yet, so a plain free is enough; kind.release would also close a file.
    free(state);
    return nullptr;
  }
  DatabaseCursor cursor = nullptr;
  if (kind.prepare(state))
    cursor = VRIXdbCursorFromDBCursor(state, kind.definition);
  // Reached when prepare refuses or the host returns no cursor, so release must accept a partly
  // prepared state.
  if (cursor == nullptr) kind.release(state);
  return cursor;
}
