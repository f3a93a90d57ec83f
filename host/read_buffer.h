// A cursor's forward-only read buffer: 8192 bytes, a scan position and a
// fill count, 0 <= scan <= fill <= 8192. Both cursors read through it.
#ifndef VRIX_READ_BUFFER_H
#define VRIX_READ_BUFFER_H

#include <stdint.h>

#include "lfile.h"  // platform/lfile.h, or a layer a build puts first
#include "vrix.h"

enum {
  kReadBufferSize = 8192,
  kMaskWords = kReadBufferSize / 64,  // byte masks: a word per 64-byte block
};

struct ReadBuffer {
  HFILE file;            // from _lopen, read-only
  unsigned char *bytes;  // kReadBufferSize bytes
  uint32_t scan;         // offset of the next unread byte
  uint32_t fill;         // number of valid bytes
  bool ended;            // a read met the end of the file or failed
  bool failed;           // a read failed
};

// Opens the file at path (in the system's code page) and allocates the
// bytes; on failure releases what it took and returns false.
bool ReadBufferOpen(ReadBuffer *buffer, const char *path);

// Moves the bytes from the scan position to the fill count to the front.
void ReadBufferCompact(ReadBuffer *buffer);

// One _lread into the free tail, asking for all of it. Returns the bytes
// obtained; 0 at the end of the file or on a read error, after which no
// further read is made.
uint32_t ReadBufferRefill(ReadBuffer *buffer);

// Closes the file and releases the bytes.
void ReadBufferClose(ReadBuffer *buffer);

#endif
