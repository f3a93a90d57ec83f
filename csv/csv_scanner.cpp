// Finds lines in the read buffer and splits them at commas, unquoting the
// fields in place.
//
// A line ends at CR, LF, or CR LF when both bytes are buffered; empty lines
// give no row. A quote opening a field is dropped, "" inside a field gives
// one quote and any other quote is dropped; a comma always ends a field.
//
// Each byte is looked at once, when it arrives: its line-end, comma and
// quote bits go into the state's masks, and the line search, the field
// split and the unquoting then walk the masks.
#include "csv_scanner.h"

#include <string.h>

namespace {

// Makes the masks of the bytes that arrived since the last call. The block
// holding the old fill count is made again whole.
void ClassifyArrived(CSVCursorState *s) {
  const uint32_t fill = s->input.fill;
  if (s->classified == fill) return;
  ClassifyCSVBlocks(s->mask_path, s->input.bytes, s->classified >> 6,
                    (fill + 63) >> 6, s->ends, s->commas, s->quotes);
  s->classified = fill;
}

// Moves the masks down by shift bits, as a compaction moved the bytes, for
// the kept bytes now at the front.
void ShiftMasks(uint64_t *masks, uint32_t shift, uint32_t kept) {
  const uint32_t q = shift >> 6, r = shift & 63;
  for (uint32_t k = 0; k < (kept + 63) >> 6; k++) {
    uint64_t w = masks[k + q] >> r;
    if (r != 0 && k + q + 1 < kMaskWords) w |= masks[k + q + 1] << (64 - r);
    masks[k] = w;
  }
}

// Compacts the buffer; the unread bytes keep their masks.
void Compact(CSVCursorState *s) {
  const uint32_t shift = s->input.scan;
  ReadBufferCompact(&s->input);
  if (shift > 0) {
    ShiftMasks(s->ends, shift, s->input.fill);
    ShiftMasks(s->commas, shift, s->input.fill);
    ShiftMasks(s->quotes, shift, s->input.fill);
  }
  s->classified = s->input.fill;
}

// Unquotes the field [start, stop), which holds a quote and no comma, in
// place: a leading quote is dropped, "" gives one quote, any other quote is
// dropped. Returns the field's new end. Bytes move only down to offsets
// already read, so the quote bits ahead of the read offset still hold.
uint32_t UnquoteField(CSVCursorState *s, uint32_t start, uint32_t stop) {
  unsigned char *b = s->input.bytes;
  uint32_t read = b[start] == '"' ? start + 1 : start;
  uint32_t write = start;
  for (;;) {
    uint32_t quote = NextSetBit(s->quotes, read, stop);
    if (quote - read > 16) {
      memmove(b + write, b + read, quote - read);
      write += quote - read;
    } else {  // a short run: byte by byte, forward, as write <= read
      for (uint32_t i = read; i < quote; i++) b[write++] = b[i];
    }
    if (quote == stop) return write;
    read = quote + 1;
    if (read < stop && b[read] == '"') {  // "" gives one quote
      b[write++] = '"';
      read++;
    }
  }
}

// Makes [start, stop) field i, on a line that holds a quote. A field
// without quotes is its bytes as they stand; one of a quote, text without
// quotes and a quote is the text, with no byte moved; any other is
// unquoted. A field inside one block is told from its quote word alone.
void EndQuotedField(CSVCursorState *s, int32_t i, uint32_t start,
                    uint32_t stop) {
  bool plain, text;
  if (stop > start && (stop - 1) >> 6 == start >> 6) {
    const uint32_t first = start & 63, last = (stop - 1) & 63;
    const uint64_t q =
        s->quotes[start >> 6] & (~0ull << first) & (~0ull >> (63 - last));
    plain = q == 0;
    text = q == ((1ull << first) | (1ull << last)) && first != last;
  } else {
    plain = NextSetBit(s->quotes, start, stop) == stop;
    text = !plain && stop - start >= 2 &&
           NextSetBit(s->quotes, start, stop) == start &&
           NextSetBit(s->quotes, start + 1, stop) == stop - 1;
  }
  if (text) {
    start++;
    stop--;
  } else if (!plain) {
    stop = UnquoteField(s, start, stop);
  }
  s->field_starts[i] = static_cast<uint16_t>(start);
  s->field_lengths[i] = static_cast<uint16_t>(stop - start);
}

// Makes [start, stop) field i; quoted says whether the line holds a quote.
inline void EndField(CSVCursorState *s, int32_t i, uint32_t start,
                     uint32_t stop, bool quoted) {
  if (quoted) return EndQuotedField(s, i, start, stop);
  s->field_starts[i] = static_cast<uint16_t>(start);
  s->field_lengths[i] = static_cast<uint16_t>(stop - start);
}

// Splits the non-empty line [start, end) at its commas into at most
// kCSVMaxFields fields, walking the comma bits word by word; a comma last
// on the line opens an empty last field.
void SplitLine(CSVCursorState *s, uint32_t start, uint32_t end) {
  const bool quoted = NextSetBit(s->quotes, start, end) < end;
  const uint32_t last_word = (end - 1) >> 6;
  uint32_t k = start >> 6;
  uint64_t w = s->commas[k] & (~0ull << (start & 63));
  uint32_t field = start;
  int32_t n = 0;
  for (;;) {
    while (w == 0 && k < last_word) w = s->commas[++k];
    if (w == 0) break;
    uint32_t comma = (k << 6) + static_cast<uint32_t>(__builtin_ctzll(w));
    if (comma >= end) break;
    w &= w - 1;
    EndField(s, n++, field, comma, quoted);
    if (n == kCSVMaxFields) {  // the rest of the line is dropped
      s->field_count = n;
      return;
    }
    field = comma + 1;
  }
  EndField(s, n++, field, end, quoted);
  s->field_count = n;
}

}  // namespace

bool CSVScanLine(CSVCursorState *s) {
  ReadBuffer *in = &s->input;
  for (;;) {
    ClassifyArrived(s);
    uint32_t end = NextSetBit(s->ends, in->scan, in->fill);
    uint32_t next = end + 1;
    if (end == in->fill) {
      Compact(s);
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
