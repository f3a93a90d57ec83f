// Differential fuzz target. The input is written to an in-memory file and
// scanned by the plug-in's CSV reader through its own buffer, once on each
// search path; every row must equal the plain model's, and the row counts
// must agree. The first 8192 bytes of the input, in a buffer-sized heap block,
// also check the byte masks of each path against naive loops.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../../csv/csv_scanner.h"
#include "../../bytes/csv_classes.h"
#include "../../bytes/non_blank.h"
#include "../../tests/csv_reference.h"
#include "../fuzz_support.h"

namespace {

// Stops the run with a message when a check fails.
void Check(bool ok, const char *what) {
  if (ok) return;
  fprintf(stderr, "differential mismatch: %s\n", what);
  abort();
}

// The paths this processor runs.
std::vector<MaskPath> Paths() {
  std::vector<MaskPath> paths;
  for (int path = 0; path < kMaskPathCount; path++)
    if (MaskPathRuns(static_cast<MaskPath>(path)))
      paths.push_back(static_cast<MaskPath>(path));
  return paths;
}

// Scans the file with the plug-in's scanner on the path and compares row
// by row.
void CheckScanner(const std::string &file,
                  const std::vector<csvreference::Row> &want, MaskPath path) {
  CSVReader s{};
  CSVFields f{};
  s.mask_path = path;
  s.input.file = _lopen(file.c_str(), OF_READ);
  Check(s.input.file != HFILE_ERROR, "cannot open the input file");
  s.input.bytes = static_cast<unsigned char *>(calloc(1, kReadBufferSize));
  size_t row = 0;
  while (CSVScanRow(&s, &f) == kCSVRow) {
    Check(row < want.size(), "the scanner yields an extra row");
    const csvreference::Row &w = want[row++];
    Check(static_cast<size_t>(f.count) == w.size(), "field count");
    for (int32_t i = 0; i < f.count; i++) {
      Check(f.starts[i] + f.lengths[i] <= s.input.fill,
            "field outside the buffered bytes");
      Check(w[i] == std::string(reinterpret_cast<const char *>(
                                    s.input.bytes + f.starts[i]),
                                f.lengths[i]),
            "field bytes");
    }
  }
  Check(row == want.size(), "the scanner misses rows");
  Check(CSVScanRow(&s, &f) != kCSVRow, "a scan after the end yields a row");
  _lclose(s.input.file);
  free(s.input.bytes);
}

// Checks the masks of every block of a buffer holding the input's first
// bytes against naive loops.
void CheckMasks(const uint8_t *data, size_t size, MaskPath path) {
  unsigned char *b = static_cast<unsigned char *>(malloc(kReadBufferSize));
  uint32_t n = static_cast<uint32_t>(size < kReadBufferSize ? size
                                                            : kReadBufferSize);
  memcpy(b, data, n);
  memset(b + n, ' ', kReadBufferSize - n);
  static uint64_t ends[kMaskWords], commas[kMaskWords], quotes[kMaskWords],
      non_blanks[kMaskWords];
  ClassifyCSVBlocks(path, b, 0, kMaskWords, ends, commas, quotes);
  NonBlankMasks(path, b, kMaskWords, non_blanks);
  for (uint32_t k = 0; k < kMaskWords; k++) {
    const uint64_t non_blank = non_blanks[k];
    for (uint32_t bit = 0; bit < 64; bit++) {
      const unsigned char c = b[64 * k + bit];
      Check((ends[k] >> bit & 1) == (c == '\r' || c == '\n'), "line-end mask");
      Check((commas[k] >> bit & 1) == (c == ','), "comma mask");
      Check((quotes[k] >> bit & 1) == (c == '"'), "quote mask");
      Check((non_blank >> bit & 1) == (c != ' '), "non-blank mask");
    }
  }
  free(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::vector<MaskPath> paths = Paths();
  const std::string path = fuzzsupport::WriteInput(data, size);
  const std::vector<csvreference::Row> want = csvreference::Rows(
      std::string(reinterpret_cast<const char *>(data), size));
  for (MaskPath mask_path : paths) {
    CheckMasks(data, size, mask_path);
    CheckScanner(path, want, mask_path);
  }
  return 0;
}
