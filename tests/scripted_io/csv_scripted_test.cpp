// The CSV cursor over reads that come short or fail.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "../../csv/csv_scanner.h"
#include "scripted_host.h"
#include "test_support.h"

using scripted::kFail;
using testsupport::Rows;

namespace {

struct ReadCase {
  const char *what;
  std::vector<int> reads;
  bool opens;
  Rows rows;
};

TEST(CsvScriptedReads, ShortReadsLoseNothingAndErrorsEndTheData) {
  const std::string bytes = "ab,c\r\n\"d\"\"e\",f\rg\n";
  const Rows all = {{"ab", "c"}, {"d\"e", "f"}, {"g"}};
  const ReadCase cases[] = {
      {"whole reads", {}, true, all},
      {"the first read fails", {kFail}, false, {}},
      {"an empty first read", {0}, true, {}},
      {"one byte at a time", std::vector<int>(40, 1), true, all},
      {"CR and LF in different reads", {5, 3}, true, all},
      {"an error after the first line", {6, kFail}, true, {{"ab", "c"}}},
      {"an error inside a line: the cut line is no row", {8, kFail}, true,
       {{"ab", "c"}}},
      {"an error after a CR: its line is whole", {5, kFail}, true, {{"ab", "c"}}},
      {"an error after a cut line a compaction moved", {12, 2, kFail}, true,
       {{"ab", "c"}}},
  };
  for (const ReadCase &c : cases) {
    bool opened = false;
    Rows rows = scripted::ReadScripted("t.csv", bytes, c.reads, &opened);
    EXPECT_EQ(opened, c.opens) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(scripted::OpenHandles(), 0) << c.what;
  }
}

// The last line needs no line end when the file ends there, but the same
// bytes followed by a failed read are a cut line.
TEST(CsvScriptedReads, OnlyTheEndOfTheFileEndsALineWithoutLineEnd) {
  const ReadCase cases[] = {
      {"the end of the file", {3}, true, {{"a"}, {"b"}}},
      {"a failed read", {3, kFail}, true, {{"a"}}},
      {"a failed first read after a whole line", {2, kFail}, true, {{"a"}}},
  };
  for (const ReadCase &c : cases) {
    bool opened = false;
    EXPECT_EQ(scripted::ReadScripted("e.csv", "a\nb", c.reads, &opened), c.rows) << c.what;
    EXPECT_EQ(opened, c.opens) << c.what;
  }
}

// What the reader finds in a file read with a script: each line as
// "number:text" ("number:" for an empty one), then why it stopped.
std::vector<std::string> ReaderLines(const std::string &bytes, std::vector<int> reads) {
  scripted::SetFile("r.csv", bytes, reads);
  CSVReader r{};
  EXPECT_TRUE(ReadBufferOpen(&r.input, "r.csv"));
  r.mask_path = ChosenMaskPath();
  std::vector<std::string> found;
  CSVLine line;
  CSVScanEnd why;
  while ((why = CSVFindLine(&r, &line)) == kCSVRow)
    found.push_back(std::to_string(r.line) + ":" +
                    std::string(reinterpret_cast<const char *>(r.input.bytes) + line.start,
                                line.end - line.start));
  const char *kEnds[] = {"row", "end", "too long", "read failed"};
  found.push_back(kEnds[why]);
  EXPECT_EQ(CSVFindLine(&r, &line), why) << "the reader stays where it stopped";
  ReadBufferClose(&r.input);
  return found;
}

// The reader counts CR, LF and CR LF as one line end each, also where a
// read comes between CR and LF, and says why it stopped.
TEST(CsvScriptedReads, TheReaderNumbersLinesAndSaysWhyItStopped) {
  using Lines = std::vector<std::string>;
  const std::string long_line(8192, 'y');
  const struct {
    const char *what;
    std::string bytes;
    std::vector<int> reads;
    Lines lines;
  } cases[] = {
      {"each kind of line end", "a\r\nb\rc\nd", {}, {"1:a", "2:b", "3:c", "4:d", "end"}},
      {"empty lines are counted", "\n\r\n\ra\n\nb\n", {}, {"1:", "2:", "3:", "4:a", "5:", "6:b", "end"}},
      {"CR and LF in different reads", "a\r\nb\r\n", {2, 2}, {"1:a", "2:b", "end"}},
      {"CR, then CR LF across reads", "a\r\r\nb", {3}, {"1:a", "2:", "3:b", "end"}},
      {"LF CR across reads is two", "a\n\rb", {2}, {"1:a", "2:", "3:b", "end"}},
      {"an LF after a CR LF across reads", "a\r\n\nb", {2}, {"1:a", "2:", "3:b", "end"}},
      {"a failed read", "a\nb\nc", {4, scripted::kFail}, {"1:a", "2:b", "read failed"}},
      {"a line over 8191 bytes", "a\n" + long_line + "\nb\n", {}, {"1:a", "too long"}},
      {"a line of 8191 bytes and CR LF", std::string(8191, 'x') + "\r\nz", {},
       {"1:" + std::string(8191, 'x'), "2:z", "end"}},
  };
  for (const auto &c : cases) EXPECT_EQ(ReaderLines(c.bytes, c.reads), c.lines) << c.what;
}

}  // namespace
