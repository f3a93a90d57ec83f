// The dBase trim on each mask path: values are a plain trailing-space
// trim of their field, whichever columns are asked for and in what order.
#include <gtest/gtest.h>

#include <random>

#include "../differential_files.h"
#include "scripted_host.h"
#include "../mask_paths.h"

using maskpaths::MaskPathTest;
using testsupport::DbfTable;
using testsupport::Rows;

namespace {

class DbfPathTest : public MaskPathTest {};

TEST_P(DbfPathTest, ValuesAreTheFieldLessItsTrailingSpaces) {
  int t = 0;
  for (const differential::TrimTable &table :
       differential::RandomTrimTables()) {
    bool opened = false;
    EXPECT_EQ(scripted::ReadScripted("t.dbf", table.bytes, {}, &opened),
              table.rows)
        << "table " << t++;
  }
}

// A host that asks for some columns only, in any order and some twice,
// gets each the same as in a full read: the masks made for one value serve
// the next, and a new record makes them afresh.
TEST_P(DbfPathTest, ColumnsAskedInAnyOrderOrNotAtAll) {
  std::mt19937 rng(19);
  int t = 0;
  for (const differential::TrimTable &table :
       differential::RandomTrimTables()) {
    scripted::SetFile("o.dbf", table.bytes);
    auto cursor = scripted::OpenCursor("o.dbf");
    ASSERT_TRUE(cursor) << "table " << t;
    const int32_t n = cursor->ColumnCount();
    for (const std::vector<std::string> &row : table.rows) {
      ASSERT_TRUE(cursor->Next()) << "table " << t;
      if (rng() % 4 == 0) continue;  // a row nobody reads
      for (int ask = 0; ask < 6 && n > 0; ask++) {
        int32_t column = static_cast<int32_t>(rng() % n);
        EXPECT_EQ(cursor->ColumnValue(column).Text(), row[column])
            << "table " << t << ", column " << column;
      }
    }
    EXPECT_FALSE(cursor->Next());
    t++;
  }
}

// The widest values: a 255-byte field spans up to five blocks, and all
// blanks but its first byte, or all blanks, make the trim walk them all.
TEST_P(DbfPathTest, WideFieldsTrimAcrossBlocks) {
  DbfTable table;
  for (int i = 0; i < 31; i++)
    table.fields.push_back({"W" + std::to_string(i), 255});
  Rows expected;
  for (int r = 0; r < 70; r++) {
    std::vector<std::string> values;
    for (int i = 0; i < 31; i++) {
      int length = (r * 31 + i * 7) % 257 - 1;  // -1: all blank
      std::string v = length < 0 ? "" : std::string(length, ' ');
      if (length > 0) v[0] = 'a', v[length - 1] = 'z';
      values.push_back(v);
    }
    table.Add(values);
    for (std::string &v : values)
      while (!v.empty() && v.back() == ' ') v.pop_back();
    expected.push_back(values);
  }
  bool opened = false;
  EXPECT_EQ(scripted::ReadScripted("w.dbf", table.Bytes(), {}, &opened),
            expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, DbfPathTest,
                         ::testing::ValuesIn(maskpaths::kPaths),
                         [](const auto &info) { return info.param.name; });

}  // namespace
