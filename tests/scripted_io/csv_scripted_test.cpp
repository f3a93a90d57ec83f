// The CSV cursor over reads that come short or fail.
#include <gtest/gtest.h>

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

}  // namespace
