// Finds lines in the read buffer and splits them at commas, unquoting the
// fields in place.
//
// A line ends at CR, LF, or CR LF when both bytes are buffered; empty lines
// give no row. The end of the file ends the last line too; a failed read
// does not: the bytes after the last line end are then no row. A quote
// opening a field is dropped, "" inside a field gives one quote and any
// other quote is dropped; a comma always ends a field.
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

// Part j of masks once moved down by q parts and r bits: its top bits
// come from the part after it. Two shifts make that move up 0 when r is 0,
// not a shift by the width of a part.
inline MaskPart MovedPart(const uint64_t *masks, uint32_t j, uint32_t q,
                          uint32_t r) {
  return MaskPartOf(masks, j + q) >> r |
         MaskPartOf(masks, j + q + 1) << 1 << (kMaskPartBits - 1 - r);
}

// Moves the masks down by shift bits, as a compaction moved the bytes, for
// the kept bytes now at the front, a mask part at a time. For the last
// block's parts the part after is in the spare word, whose bits stand past
// the buffer, so only bits past the kept bytes come from it.
void ShiftMasks(CSVCursorState *s, uint32_t shift, uint32_t kept) {
  const uint32_t q = shift / kMaskPartBits, r = shift % kMaskPartBits;
  for (uint32_t j = 0; j < (kept + kMaskPartBits - 1) / kMaskPartBits; j++) {
    SetMaskPart(s->ends, j, MovedPart(s->ends, j, q, r));
    SetMaskPart(s->commas, j, MovedPart(s->commas, j, q, r));
    SetMaskPart(s->quotes, j, MovedPart(s->quotes, j, q, r));
  }
}

// Compacts the buffer; the unread bytes keep their masks.
void Compact(CSVCursorState *s) {
  const uint32_t shift = s->input.scan;
  ReadBufferCompact(&s->input);
  if (shift > 0) ShiftMasks(s, shift, s->input.fill);
  s->classified = s->input.fill;
}

// Moves [from, to) down to write, which is at most from; returns the new
// write offset. Short runs go byte by byte, forward.
inline uint32_t MoveDown(unsigned char *b, uint32_t write, uint32_t from,
                         uint32_t to) {
  if (to - from > 16) {
    memmove(b + write, b + from, to - from);
    return write + (to - from);
  }
  for (uint32_t i = from; i < to; i++) b[write++] = b[i];
  return write;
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
    write = MoveDown(b, write, read, quote);
    if (quote == stop) return write;
    read = quote + 1;
    if (read < stop && b[read] == '"') {  // "" gives one quote
      b[write++] = '"';
      read++;
    }
  }
}

// UnquoteField for a field inside one block, from the block's quote bits
// q, those of the field only.
uint32_t UnquoteInBlock(CSVCursorState *s, uint32_t start, uint32_t stop,
                        uint64_t q) {
  unsigned char *b = s->input.bytes;
  const uint32_t base = start & ~63u;
  uint32_t read = start, write = start;
  if (q & (1ull << (start & 63))) {  // the leading quote
    read++;
    q &= q - 1;
  }
  while (q != 0) {
    const uint32_t quote = base + LowestSetBit(q);
    q &= q - 1;
    write = MoveDown(b, write, read, quote);
    read = quote + 1;
    // A quote right after: "" gives one quote. The bits left lie above
    // quote, so a read offset at the next block's start finds none.
    if (q & (1ull << (read & 63))) {
      b[write++] = '"';
      read++;
      q &= q - 1;
    }
  }
  return MoveDown(b, write, read, stop);
}

// Makes [start, stop) field i, on a line that holds a quote: the field's
// bytes as they stand when it holds no quote, the text between them when it
// is a quote, text without quotes and a quote (no byte moves), and else the
// field unquoted.
__attribute__((noinline)) void EndQuotedField(CSVCursorState *s, int32_t i,
                                              uint32_t start, uint32_t stop) {
  uint32_t quote = NextSetBit(s->quotes, start, stop);
  if (quote == start && stop - start >= 2 &&
      NextSetBit(s->quotes, start + 1, stop) == stop - 1) {
    start++;
    stop--;
  } else if (quote < stop) {
    stop = UnquoteField(s, start, stop);
  }
  s->field_starts[i] = static_cast<uint16_t>(start);
  s->field_lengths[i] = static_cast<uint16_t>(stop - start);
}

// Makes [start, stop) field i; kQuoted says whether the line holds a quote.
// A non-empty field inside one block is told from its quote word alone,
// the same branches for a field with or without its pair of quotes.
template <bool kQuoted>
inline void EndField(CSVCursorState *s, int32_t i, uint32_t start,
                     uint32_t stop) {
  if (kQuoted) {
    if (stop <= start || (stop - 1) >> 6 != start >> 6)
      return EndQuotedField(s, i, start, stop);
    const uint32_t first = start & 63, last = (stop - 1) & 63;
    const uint64_t q =
        s->quotes[start >> 6] & (~0ull << first) & (~0ull >> (63 - last));
    const bool text = q == ((1ull << first) | (1ull << last)) && first != last;
    if ((q != 0) & !text) {
      s->field_starts[i] = static_cast<uint16_t>(start);
      s->field_lengths[i] =
          static_cast<uint16_t>(UnquoteInBlock(s, start, stop, q) - start);
      return;
    }
    start += text;
    stop -= text;
  }
  s->field_starts[i] = static_cast<uint16_t>(start);
  s->field_lengths[i] = static_cast<uint16_t>(stop - start);
}

// Splits the non-empty line [start, end) at its commas into at most
// kCSVMaxFields fields, taking the comma bits a mask part at a time; a
// comma last on the line opens an empty last field.
template <bool kQuoted>
void SplitLineAs(CSVCursorState *s, uint32_t start, uint32_t end) {
  const uint32_t first_part = start / kMaskPartBits;
  const uint32_t last_part = (end - 1) / kMaskPartBits;
  uint32_t field = start;
  int32_t n = 0;
  for (uint32_t j = first_part; j <= last_part; j++) {
    MaskPart w = MaskPartOf(s->commas, j);
    if (j == first_part) w &= ~MaskPart(0) << (start % kMaskPartBits);
    if (j == last_part)
      w &= ~MaskPart(0) >> (kMaskPartBits - 1 - (end - 1) % kMaskPartBits);
    for (; w != 0; w &= w - 1) {
      const uint32_t comma = j * kMaskPartBits + LowestSetBit(w);
      EndField<kQuoted>(s, n, field, comma);
      if (++n == kCSVMaxFields) {  // the rest of the line is dropped
        s->field_count = n;
        return;
      }
      field = comma + 1;
    }
  }
  EndField<kQuoted>(s, n++, field, end);
  s->field_count = n;
}

// Offset of the first line end in [from, to), or to; *quoted says whether
// the bytes before it hold a quote, when it is below to. Line ends and
// quotes are taken from the same words.
inline uint32_t FindLineEnd(const CSVCursorState *s, uint32_t from,
                            uint32_t to, bool *quoted) {
  if (from >= to) return to;
  uint32_t k = from >> 6;
  const uint64_t keep = ~0ull << (from & 63);
  uint64_t e = s->ends[k] & keep, q = s->quotes[k] & keep, before = 0;
  while (e == 0) {
    if (++k >= (to + 63) >> 6) return to;
    before |= q;
    e = s->ends[k];
    q = s->quotes[k];
  }
  // Only the quotes below the end in its word are the line's.
  *quoted = (before | (q & ((e & -e) - 1))) != 0;
  const uint32_t at = (k << 6) + LowestSetBit(e);
  return at < to ? at : to;
}

}  // namespace

bool CSVScanLine(CSVCursorState *s) {
  ReadBuffer *in = &s->input;
  for (;;) {
    ClassifyArrived(s);
    bool quoted = false;
    uint32_t end = FindLineEnd(s, in->scan, in->fill, &quoted);
    uint32_t next = end + 1;
    if (end == in->fill) {
      Compact(s);
      if (in->fill == kReadBufferSize) return false;  // line too long
      if (ReadBufferRefill(in) > 0) continue;
      // The last line needs no line end, but a line a failed read cut is
      // no row: only the end of the file ends a line without one.
      if (in->failed) return false;
      end = next = in->fill;
      quoted = NextSetBit(s->quotes, in->scan, end) < end;
    } else if (in->bytes[end] == '\r' && next < in->fill &&
               in->bytes[next] == '\n') {
      next++;
    }
    if (in->scan == in->fill) return false;
    uint32_t start = in->scan;
    in->scan = next;
    if (end == start) continue;
    // A line without quotes takes the split that only records where its
    // fields are.
    if (quoted)
      SplitLineAs<true>(s, start, end);
    else
      SplitLineAs<false>(s, start, end);
    return true;
  }
}
