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
  };
  for (const ReadCase &c : cases) {
    bool opened = false;
    Rows rows = scripted::ReadScripted("t.csv", bytes, c.reads, &opened);
    EXPECT_EQ(opened, c.opens) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(scripted::OpenHandles(), 0) << c.what;
  }
}

}  // namespace
