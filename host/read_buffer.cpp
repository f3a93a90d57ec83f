// Open, compaction, refill and close of a cursor's read buffer.
#include "read_buffer.h"

#include <stdlib.h>
#include <string.h>

bool ReadBufferOpen(ReadBuffer *buffer, const char *path) {
  *buffer = ReadBuffer{};
  buffer->file = _lopen(path, OF_READ);
  if (buffer->file == HFILE_ERROR) return false;
  // Zeroed once, so that whole blocks read past the fill count, as the
  // byte masks are made, hold defined bytes.
  buffer->bytes = static_cast<unsigned char *>(calloc(1, kReadBufferSize));
  if (buffer->bytes != nullptr) return true;
  _lclose(buffer->file);
  return false;
}

void ReadBufferCompact(ReadBuffer *buffer) {
  uint32_t unread = buffer->fill - buffer->scan;
  if (unread > 0 && buffer->scan > 0)
    memmove(buffer->bytes, buffer->bytes + buffer->scan, unread);
  buffer->fill = unread;
  buffer->scan = 0;
}

uint32_t ReadBufferRefill(ReadBuffer *buffer) {
  UINT room = kReadBufferSize - buffer->fill;
  if (buffer->ended || room == 0) return 0;
  UINT got = _lread(buffer->file, buffer->bytes + buffer->fill, room);
  // The error value, or any count beyond what was asked, is not data.
  if (got > room) {
    buffer->failed = true;
    got = 0;
  }
  if (got == 0) {
    buffer->ended = true;
    return 0;
  }
  buffer->fill += got;
  return got;
}

void ReadBufferClose(ReadBuffer *buffer) {
  _lclose(buffer->file);
  free(buffer->bytes);
}
