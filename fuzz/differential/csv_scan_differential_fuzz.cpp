// Differential fuzz target. The input is written to a file and scanned by
// the plug-in's CSVScanLine through its own buffer; every row must equal
// the plain model's, and the row counts must agree. The input, held in a
// heap block of exactly its size, also checks the byte searches (the SSE2
// ones and the word ones) against naive loops, so any load outside the
// block is caught by the address sanitizer.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "../../csv/csv_scanner.h"
#include "../../host/byte_search.h"
#include "../../tests/csv_reference.h"

namespace {

// Stops the run with a message when a check fails.
void Check(bool ok, const char *what) {
  if (ok) return;
  fprintf(stderr, "differential mismatch: %s\n", what);
  abort();
}

// This process's scratch file for the input.
const std::string &InputPath() {
  static const std::string path =
      "/tmp/csv_scan_differential_fuzz-" + std::to_string(getpid()) + ".csv";
  return path;
}

// Scans the file with the plug-in's scanner and compares row by row.
void CheckScanner(const std::string &file) {
  FILE *out = fopen(InputPath().c_str(), "wb");
  Check(out != nullptr, "cannot write the input file");
  Check(fwrite(file.data(), 1, file.size(), out) == file.size(), "short write");
  fclose(out);
  std::vector<csvreference::Row> want = csvreference::Rows(file);
  CSVCursorState s{};
  s.input.file = _lopen(InputPath().c_str(), OF_READ);
  Check(s.input.file != HFILE_ERROR, "cannot open the input file");
  s.input.bytes = static_cast<unsigned char *>(malloc(kReadBufferSize));
  size_t row = 0;
  while (CSVScanLine(&s)) {
    Check(row < want.size(), "the scanner yields an extra row");
    const csvreference::Row &w = want[row++];
    Check(static_cast<size_t>(s.field_count) == w.size(), "field count");
    for (int32_t i = 0; i < s.field_count; i++) {
      Check(s.field_starts[i] + s.field_lengths[i] <= s.input.fill,
            "field outside the buffered bytes");
      Check(w[i] == std::string(reinterpret_cast<const char *>(
                                    s.input.bytes + s.field_starts[i]),
                                s.field_lengths[i]),
            "field bytes");
    }
  }
  Check(row == want.size(), "the scanner misses rows");
  Check(!CSVScanLine(&s), "a scan after the end yields a row");
  _lclose(s.input.file);
  free(s.input.bytes);
}

// Checks the searches from a few offsets against naive loops.
void CheckSearches(const uint8_t *data, size_t size) {
  uint32_t n = static_cast<uint32_t>(size < 65536 ? size : 65536);
  unsigned char *b = static_cast<unsigned char *>(malloc(n ? n : 1));
  memcpy(b, data, n);
  for (uint32_t from = 0; from <= n; from += 1 + from / 3) {
    uint32_t find = from;
    while (find < n && b[find] != ',' && b[find] != '\n') find++;
    Check(FindEither(b, from, n, n, ',', '\n') == find, "FindEither");
    Check(FindEitherByWords(b, from, n, n, ',', '\n') == find,
          "FindEitherByWords");
    uint32_t trim = n;
    while (trim > from && b[trim - 1] == ' ') trim--;
    Check(TrimSpaces(b, from, n) == trim, "TrimSpaces");
    Check(TrimSpacesByWords(b, from, n) == trim, "TrimSpacesByWords");
    if (from == n) break;
    uint32_t mx, my, wx, wy, want_x = 0, want_y = 0;
    for (uint32_t j = from; j < n && j < from + 16; j++) {
      want_x |= static_cast<uint32_t>(b[j] == ',') << (j - from);
      want_y |= static_cast<uint32_t>(b[j] == '"') << (j - from);
    }
    MatchMasks(b, from, n, n, ',', '"', &mx, &my);
    MatchMasksByWords(b, from, n, n, ',', '"', &wx, &wy);
    Check(mx == want_x && my == want_y, "MatchMasks");
    Check(wx == want_x && wy == want_y, "MatchMasksByWords");
  }
  free(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CheckSearches(data, size);
  CheckScanner(std::string(reinterpret_cast<const char *>(data), size));
  return 0;
}
