// Finds lines in the read buffer and splits them at commas, unquoting the
// fields in place.
//
// A line ends at CR, LF, or CR LF when both bytes are buffered; empty lines
// give no row. A quote opening a field is dropped, "" inside a field gives
// one quote and any other quote is dropped; a comma always ends a field.
#include "csv_scanner.h"

#include <string.h>

#include "../host/byte_search.h"

namespace {

// Unquotes the field [start, stop), which holds no comma, in place: a
// leading quote is dropped, "" gives one quote, any other quote is
// dropped. Returns the field's new end. The quote search may look ahead up
// to fill.
uint32_t UnquoteField(unsigned char *b, uint32_t start, uint32_t stop,
                      uint32_t fill) {
  uint32_t read = b[start] == '"' ? start + 1 : start;
  uint32_t write = start;
  for (;;) {
    uint32_t quote = FindEither(b, read, stop, fill, '"', '"');
    if (write != read) memmove(b + write, b + read, quote - read);
    write += quote - read;
    if (quote == stop) return write;
    read = quote + 1;
    if (read < stop && b[read] == '"') {  // "" gives one quote
      b[write++] = '"';
      read++;
    }
  }
}

// True when [start, stop) is a quote, text without quotes, and a quote:
// the field is then the text as it stands, with no byte moved.
bool QuotedText(const unsigned char *b, uint32_t start, uint32_t stop,
                uint32_t fill) {
  return stop - start >= 2 && b[start] == '"' && b[stop - 1] == '"' &&
         FindEither(b, start + 1, stop - 1, fill, '"', '"') == stop - 1;
}

// Makes [start, stop) field i, unquoting it when it holds a quote.
void EndField(CSVCursorState *s, int32_t i, uint32_t start, uint32_t stop,
              bool quoted) {
  if (quoted && QuotedText(s->input.bytes, start, stop, s->input.fill)) {
    start++;
    stop--;
  } else if (quoted) {
    stop = UnquoteField(s->input.bytes, start, stop, s->input.fill);
  }
  s->field_starts[i] = static_cast<uint16_t>(start);
  s->field_lengths[i] = static_cast<uint16_t>(stop - start);
}

// Bit i set in *commas where byte at + i of [at, end) is a comma and in
// *quotes where it is a quote, for the 64 bytes from at.
void MatchCommasAndQuotes(const CSVCursorState *s, uint32_t at, uint32_t end,
                          uint64_t *commas, uint64_t *quotes) {
  *commas = *quotes = 0;
  for (uint32_t k = 0; k < 64 && at + k < end; k += 16) {
    uint32_t c, q;
    MatchMasks(s->input.bytes, at + k, end, s->input.fill, ',', '"', &c, &q);
    *commas |= static_cast<uint64_t>(c) << k;
    *quotes |= static_cast<uint64_t>(q) << k;
  }
}

// Splits [start, end) at its commas into at most kCSVMaxFields fields, 64
// bytes at a time: the comma bits of each piece end fields, and a quote bit
// before a field's end sends that field through UnquoteField. Unquoting
// moves bytes only inside the field, below every byte still to be matched.
void SplitLine(CSVCursorState *s, uint32_t start, uint32_t end) {
  uint32_t field = start;
  int32_t n = 0;
  bool quoted = false;
  for (uint32_t at = start; at < end; at += 64) {
    uint64_t commas, quotes;
    MatchCommasAndQuotes(s, at, end, &commas, &quotes);
    for (; commas != 0; commas &= commas - 1) {
      uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(commas));
      bool quote_before = (quotes & ((1ull << bit) - 1)) != 0;
      EndField(s, n++, field, at + bit, quoted || quote_before);
      if (n == kCSVMaxFields) break;  // the rest of the line is dropped
      field = at + bit + 1;  // a comma last on the line opens ""
      quotes &= ~((2ull << bit) - 1);
      quoted = false;
    }
    if (n == kCSVMaxFields) break;
    quoted = quoted || quotes != 0;
  }
  if (n < kCSVMaxFields) EndField(s, n++, field, end, quoted);
  s->field_count = n;
}

}  // namespace

bool CSVScanLine(CSVCursorState *s) {
  ReadBuffer *in = &s->input;
  for (;;) {
    uint32_t end =
        FindEither(in->bytes, in->scan, in->fill, in->fill, '\r', '\n');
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
