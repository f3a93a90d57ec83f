// The steps of the CSV scan: finding lines in the read buffer and
// splitting them at commas, unquoting the fields in place.
//
// A line ends at CR, LF, or CR LF; empty lines give no row. A CR LF whose
// LF a read brings after the CR is one line end too. The end of the file
// ends the last line too; a failed read does not: the bytes after the last
// line end are then no row. A quote opening a field is dropped, "" inside
// a field gives one quote and any other quote is dropped; a comma always
// ends a field.
//
// Bytes are classified as they arrive: their line-end, comma and quote
// bits go into the state's masks, which a compaction moves with the bytes,
// and the line search, the field split and the unquoting then only read
// the masks.
//
// Everything here has internal linkage, and the line search and the split
// are forced inline into each unit that calls them: the row scan
// (csv_scanner.cpp), where a call per line would slow the cursor, and the
// separate calls of cursorcat's checks (csv_lines.cpp), which the plug-in
// does not link.
#ifndef VRIX_CSV_SCAN_STEPS_H
#define VRIX_CSV_SCAN_STEPS_H

#include "csv_scanner.h"

#include "../bytes/kernels.h"

namespace {

// Makes the masks of the bytes that arrived since the last call. The block
// holding the old fill count is made again whole.
void ClassifyArrived(CSVReader *s) {
  const uint32_t fill = s->input.fill;
  if (s->classified == fill) return;
  ClassifyCSVBlocks(s->mask_path, s->input.bytes, s->classified >> 6,
                    (fill + 63) >> 6, s->ends, s->commas, s->quotes);
  s->classified = fill;
}

// Compacts the buffer, moving the masks of the kept bytes, at most one
// partial line, with them: those bytes are past the line last split, so
// unquoting has changed none of them since their masks were made. Only
// the bytes a read brings next are classified, from the block holding the
// kept ones' end on. When none are kept and the last is a CR, that CR
// ended the line before.
void Compact(CSVReader *s) {
  const uint32_t scan = s->input.scan;
  if (scan == 0) return;
  s->cr_at_fill_end = scan == s->input.fill &&
                      s->input.bytes[s->input.fill - 1] == '\r';
  ReadBufferCompact(&s->input);
  uint64_t *const masks[] = {s->ends, s->commas, s->quotes};
  ShiftMasksDown(masks, scan, s->classified);
  s->classified -= scan;
}

// Records [start, stop) as field i.
inline void SetField(CSVFields *f, int32_t i, uint32_t start,
                     uint32_t stop) {
  f->starts[i] = static_cast<uint16_t>(start);
  f->lengths[i] = static_cast<uint16_t>(stop - start);
}

// Splits the line [start, end) at the commas set in commas into at most
// kCSVMaxFields fields, taking the comma bits a mask part at a time, the
// bits before start cut off the first part and those from end on the
// last; a comma last on the line opens an empty last field, and an empty
// line (left by a quoted one's unquoting) is one empty field. On a quoted
// line whose commas still stand where they were read, the bytes marked in
// dropped have been removed and the line now ends at new_end: each comma
// stands lower by the dropped bytes before it.
template <bool kQuoted>
__attribute__((always_inline)) inline void SplitLineAs(
    CSVFields *f, const uint64_t *commas, uint32_t start, uint32_t end,
    const uint64_t *dropped, uint32_t new_end) {
  uint32_t field = start, removed = 0;
  int32_t n = 0;
  if (start < end) {
    const uint32_t last = (end - 1) / kMaskPartBits;
    uint32_t j = start / kMaskPartBits;
    MaskPart w = MaskPartOf(commas, j) & SpanBits<MaskPart>(j, start, end);
    for (;;) {
      const MaskPart d = kQuoted ? MaskPartOf(dropped, j) : 0;
      for (; w != 0; w &= w - 1) {
        uint32_t comma = j * kMaskPartBits + LowestSetBit(w);
        if (kQuoted) comma -= removed + PopCount(d & ((w & (0 - w)) - 1));
        SetField(f, n, field, comma);
        if (++n == kCSVMaxFields) {  // the rest of the line is dropped
          f->count = n;
          return;
        }
        field = comma + 1;
      }
      if (j == last) break;
      if (kQuoted) removed += PopCount(d);
      w = MaskPartOf(commas, ++j);
      if (j == last) w &= SpanBits<MaskPart>(j, start, end);
    }
  }
  SetField(f, n++, field, new_end);
  f->count = n;
}

// Unquotes the line [start, end), which holds a quote, in one pass that
// removes its dropped quotes, then splits it. Where the path has a bit
// extract the commas are first moved to where they now stand, into
// s->dropped, and split as an unquoted line's; elsewhere the split counts
// the dropped bytes before each comma.
__attribute__((always_inline)) inline
void SplitQuotedLine(CSVReader *s, CSVFields *f, uint32_t start,
                     uint32_t end) {
  const uint32_t first =
      MarkDroppedQuotes(s->commas, s->quotes, start, end, s->dropped);
  const uint32_t new_end =
      DropMarkedBytes(s->mask_path, s->input.bytes, s->dropped, first, end);
  if (SqueezeBits(s->mask_path, s->commas, s->dropped, start, end, s->dropped))
    SplitLineAs<false>(f, s->dropped, start, new_end, nullptr, new_end);
  else
    SplitLineAs<true>(f, s->commas, start, end, s->dropped, new_end);
}

// Offset of the first line end in [from, to), or to; *quoted is set when
// the bytes before it hold a quote, and otherwise left as it was.
inline uint32_t FindLineEnd(const CSVReader *s, uint32_t from,
                            uint32_t to, bool *quoted) {
  return NextSetBitNoting(s->ends, s->quotes, from, to, quoted);
}

// CSVFindLine, made part of the row scan too.
__attribute__((always_inline)) inline CSVScanEnd FindLine(CSVReader *s,
                                                          CSVLine *line) {
  ReadBuffer *in = &s->input;
  // The search goes on from where it stopped after a refill: the bytes
  // the compaction kept hold no line end, and whether they hold a quote
  // is known.
  uint32_t from = in->scan;
  bool quoted = false;
  for (;;) {
    ClassifyArrived(s);
    uint32_t end = FindLineEnd(s, from, in->fill, &quoted);
    uint32_t next = end + 1;
    if (end == in->fill) {
      Compact(s);
      if (in->fill == kReadBufferSize) return kCSVLineTooLong;
      from = in->fill;
      if (ReadBufferRefill(in) > 0) continue;
      // The last line needs no line end, but a line a failed read cut is
      // no row: only the end of the file ends a line without one.
      if (in->failed) return kCSVReadFailed;
      // The line runs to the end of the file; quoted already says whether
      // it holds a quote, the compaction having moved its masks with it.
      end = next = in->fill;
    } else if (in->bytes[end] == '\r' && next < in->fill &&
               in->bytes[next] == '\n') {
      next++;
    }
    if (in->scan == in->fill) return kCSVFileEnd;
    const uint32_t start = in->scan;
    in->scan = next;
    // The LF of a CR LF a read came between, first in the buffer: the CR
    // ended the line, and it is passed as part of that line end.
    if (end == 0 && s->cr_at_fill_end && in->bytes[0] == '\n') {
      s->cr_at_fill_end = false;
      s->split_crlf_count++;
      from = in->scan;
      quoted = false;
      continue;
    }
    s->line++;
    *line = {start, end, quoted};
    return kCSVRow;
  }
}

// CSVSplitLine, made part of the row scan too. A line without quotes takes
// the split that only records where its fields are.
__attribute__((always_inline)) inline void SplitLine(CSVReader *s,
                                                     const CSVLine &line,
                                                     CSVFields *fields) {
  if (line.quoted)
    SplitQuotedLine(s, fields, line.start, line.end);
  else
    SplitLineAs<false>(fields, s->commas, line.start, line.end, nullptr, line.end);
}

}  // namespace

#endif
