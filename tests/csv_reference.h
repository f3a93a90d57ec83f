// A plain reference model of the CSV line scanner, a byte at a time, with
// the same 8192-byte buffer, compaction and refill, over a file held in
// memory. The differential tests and the differential fuzz target check the
// plug-in's scanner against it.
#ifndef VRIX_CSV_REFERENCE_H
#define VRIX_CSV_REFERENCE_H

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

namespace csvreference {

using Row = std::vector<std::string>;

// The file's rows as the scanner yields them. Each read obtains what is
// asked for, or what is left of the file, as a read of a regular file does.
inline std::vector<Row> Rows(const std::string &file) {
  const size_t kSize = 8192, kMaxFields = 128;
  std::vector<unsigned char> b(kSize);
  size_t scan = 0, fill = 0, offset = 0;
  bool ended = false;
  std::vector<Row> rows;
  for (;;) {
    // Step 1: the first CR or LF below the fill count.
    size_t end = scan;
    while (end < fill && b[end] != '\r' && b[end] != '\n') end++;
    size_t next;
    if (end < fill) {
      next = end + 1;
      if (b[end] == '\r' && next < fill && b[next] == '\n') next++;
    } else {
      // Step 2: compact, then refill once.
      for (size_t i = scan; i < fill; i++) b[i - scan] = b[i];
      fill -= scan;
      scan = 0;
      if (fill == kSize) break;  // the line does not fit
      size_t got = 0;
      if (!ended) {
        got = std::min(kSize - fill, file.size() - offset);
        for (size_t i = 0; i < got; i++) b[fill + i] = file[offset + i];
        offset += got;
        ended = got == 0;
      }
      if (got > 0) {
        fill += got;
        continue;
      }
      end = next = fill;
    }
    // Steps 3 and 4.
    if (scan == fill) break;
    size_t start = scan;
    scan = next;
    if (end == start) continue;
    // Step 5: split and unquote in place, then copy the fields out.
    Row row;
    size_t read = start, write = start, field = start;
    for (;;) {
      if (read < end && b[read] == '"') read++;
      while (read < end && b[read] != ',') {
        if (b[read] == '"') {
          if (read + 1 < end && b[read + 1] == '"') {
            b[write++] = '"';
            read++;
          }
        } else {
          b[write++] = b[read];
        }
        read++;
      }
      row.emplace_back(reinterpret_cast<const char *>(&b[field]),
                       write - field);
      if (read == end || row.size() == kMaxFields) break;
      read++;  // the comma
      field = write = read;
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace csvreference

#endif
