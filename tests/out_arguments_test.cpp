// The column-value callback's three out arguments, each of which may be
// null and is then skipped: every mix of given and null arguments, for a
// column in range and out of range, in both plug-ins.
#include <gtest/gtest.h>

#include "test_support.h"

using inprocess::Host;

namespace {

struct OutCase {
  const char *plugin;
  const char *file;
  std::string bytes;
};

// Names a case by its plug-in in test listings.
void PrintTo(const OutCase &c, std::ostream *out) { *out << c.plugin; }

testsupport::DbfTable Table() {
  testsupport::DbfTable t;
  t.fields = {{"A", 4}, {"B", 3}};
  t.Add({"abc", "de"});
  return t;
}

const OutCase kCases[] = {
    {"dbfcursor", "out.dbf", Table().Bytes()},
    {"csvcursor", "out.csv", "abc,de\n"},
};

class OutArgumentsTest : public ::testing::TestWithParam<OutCase> {
 protected:
  void SetUp() override { Host::Get().Reset(); }
};

TEST_P(OutArgumentsTest, OnlyTheArgumentsGivenAreWritten) {
  auto plugin = testsupport::LoadPlugin(GetParam().plugin);
  ASSERT_TRUE(plugin);
  auto cursor = plugin->OpenCursor(
      testsupport::WriteTempFile(GetParam().file, GetParam().bytes));
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->Next());
  const std::string want = cursor->ColumnValue(1).Text();
  ASSERT_EQ(want, "de");
  for (int32_t column : {1, -1, 2}) {
    bool in_range = column == 1;
    for (int given = 0; given < 8; given++) {
      SCOPED_TRACE("column " + std::to_string(column) + ", given " + std::to_string(given));
      const char *bytes = "untouched";
      unsigned char type = 99;
      int32_t length = 99;
      cursor->Definition().column_value(cursor->State(), column,
                                        given & 1 ? &bytes : nullptr,
                                        given & 2 ? &type : nullptr,
                                        given & 4 ? &length : nullptr);
      if (given & 1) {
        if (in_range) {
          ASSERT_NE(bytes, nullptr);
          EXPECT_EQ(std::string(bytes, 2), want);
        } else {
          EXPECT_EQ(bytes, nullptr);
        }
      } else {
        EXPECT_STREQ(bytes, "untouched");
      }
      EXPECT_EQ(type, given & 2 ? (in_range ? ColumnTypeText : 0) : 99);
      EXPECT_EQ(length, given & 4 ? (in_range ? 2 : 0) : 99);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Plugins, OutArgumentsTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.plugin); });

}  // namespace
