// Finds lines in the read buffer and splits them at commas, unquoting the
// fields in place.
//
// A line ends at CR, LF, or CR LF when both bytes are buffered; empty lines
// give no row. A quote opening a field is dropped, "" inside a field gives
// one quote and any other quote is dropped; a comma always ends a field.
#include "csv_scanner.h"

#include <string.h>

namespace {

// Offset of the first CR or LF in [from, to), or to.
uint32_t FindLineEnd(const unsigned char *b, uint32_t from, uint32_t to) {
  while (from < to && b[from] != '\r' && b[from] != '\n') from++;
  return from;
}

// Offset of the first comma or quote in [from, to), or to.
uint32_t FindCommaOrQuote(const unsigned char *b, uint32_t from, uint32_t to) {
  while (from < to && b[from] != ',' && b[from] != '"') from++;
  return from;
}

// Unquotes one field from *read up to the next comma or the line end,
// writing at write; returns the write offset after the field.
uint32_t CopyField(unsigned char *b, uint32_t *read, uint32_t write,
                   uint32_t end) {
  uint32_t r = *read;
  if (r < end && b[r] == '"') r++;
  for (;;) {
    uint32_t stop = FindCommaOrQuote(b, r, end);
    if (write != r) memmove(b + write, b + r, stop - r);
    write += stop - r;
    r = stop;
    if (r == end || b[r] == ',') break;
    if (r + 1 < end && b[r + 1] == '"') {  // "" gives one quote
      b[write++] = '"';
      r++;
    }
    r++;
  }
  *read = r;
  return write;
}

// Splits [start, end) into at most kCSVMaxFields fields.
void SplitLine(CSVCursorState *s, uint32_t start, uint32_t end) {
  unsigned char *b = s->input.bytes;
  uint32_t read = start;
  int32_t n = 0;
  for (;;) {
    s->field_starts[n] = static_cast<uint16_t>(read);
    uint32_t stop = CopyField(b, &read, read, end);
    s->field_lengths[n] = static_cast<uint16_t>(stop - s->field_starts[n]);
    n++;
    if (read == end || n == kCSVMaxFields) break;
    read++;  // step over the comma; a comma last on the line opens ""
  }
  s->field_count = n;
}

}  // namespace

bool CSVScanLine(CSVCursorState *s) {
  ReadBuffer *in = &s->input;
  for (;;) {
    uint32_t end = FindLineEnd(in->bytes, in->scan, in->fill);
    uint32_t next = end + 1;
    if (end == in->fill) {
      ReadBufferCompact(in);
      if (in->fill == kReadBufferSize) return false;  // line too long
      if (ReadBufferRefill(in) > 0) continue;
      end = next = in->fill;  // the last line needs no line end
    } else if (in->bytes[end] == '\r' && next < in->fill &&
               in->bytes[next] == '\n') {
      next++;
    }
    if (in->scan == in->fill) return false;
    uint32_t start = in->scan;
    in->scan = next;
    if (end == start) continue;
    SplitLine(s, start, end);
    return true;
  }
}
