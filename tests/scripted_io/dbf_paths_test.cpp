// The dBase trim on each mask path: values are a plain trailing-space
// trim of their field, whichever columns are asked for and in what order.
#include <gtest/gtest.h>

#include <algorithm>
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

// A value trimmed alone whose field runs from one block into the next,
// asked when the run of masks made for the column before it ends with the
// field's first block: its length needs the second block's mask, made
// afresh for each record. The fields lie about bytes 2048, 4096 and 6144 of
// the record, where the two blocks' made bits lie in two words.
TEST_P(DbfPathTest, AValueIntoTheNextBlockWaitsForItsMask) {
  DbfTable table;
  int record = 1;
  auto add = [&](const std::string &name, int width) {
    table.fields.push_back({name, static_cast<uint8_t>(width)});
    record += width;
  };
  auto pad_to = [&](int offset) {
    while (record < offset)
      add("P" + std::to_string(record), std::min(255, offset - record));
  };
  add("FIRST", 10);  // its run of masks makes block 0
  std::vector<int32_t> asked = {0};
  for (int boundary : {2048, 4096, 6144}) {
    pad_to(boundary - 250);
    asked.push_back(static_cast<int32_t>(table.fields.size()));
    add("Y" + std::to_string(boundary), 8);  // its run ends just before the boundary
    pad_to(boundary - 4);
    asked.push_back(static_cast<int32_t>(table.fields.size()));
    add("X" + std::to_string(boundary), 8);  // 4 bytes on each side of it
  }
  Rows expected;
  for (int r = 0; r < 6; r++) {
    std::vector<std::string> values;
    for (const testsupport::DbfField &f : table.fields) {
      const char first = f.name[0];
      values.push_back(first == 'X' ? (r % 2 == 0 ? "abcdefgh" : "abc     ")
                       : first == 'P' ? std::string(f.width, ' ')
                                      : std::string("v"));
    }
    table.Add(values);
    for (std::string &v : values)
      while (!v.empty() && v.back() == ' ') v.pop_back();
    expected.push_back(values);
  }
  scripted::SetFile("x.dbf", table.Bytes());
  auto cursor = scripted::OpenCursor("x.dbf");
  ASSERT_TRUE(cursor);
  // Few enough values a record that each is trimmed alone.
  ASSERT_LT(4 * asked.size(), table.fields.size());
  for (size_t r = 0; r < expected.size(); r++) {
    ASSERT_TRUE(cursor->Next());
    for (int32_t column : asked)
      EXPECT_EQ(cursor->ColumnValue(column).Text(), expected[r][column])
          << "row " << r << ", column " << table.fields[column].name;
  }
  EXPECT_FALSE(cursor->Next());
}

// A table of the fields whose trim is awkward: widths of 0 (first, among
// others, and last in the record), widths about the 32 or 64 mask bits a
// field's window holds at each place in a byte of the masks, and about the
// two of them a field that runs on into the next mask part takes, wide
// fields spanning five blocks, and a record length that ends a record exactly at the end
// of the first read, so the buffer's last block is loaded shifted down.
// Values end in a non-blank byte anywhere in their field, or are blank.
differential::TrimTable AwkwardFieldsTable() {
  std::mt19937 rng(23);
  DbfTable table;
  const int widths[] = {0,  1,  56, 57,  63,  64,  0,   7,  255, 8, 55,
                        62, 65, 3,  23,  24,  30,  31,  32, 119, 120, 126};
  int record = 1;
  for (int round = 0; round < 3; round++)
    for (int w : widths) {
      const int width = w + (w > 8 && w < 255 ? round : 0);
      table.fields.push_back({"F" + std::to_string(table.fields.size()),
                              static_cast<uint8_t>(width)});
      record += table.fields.back().width;
    }
  table.fields.push_back({"END", 0});
  // A header as long as makes the first read end on a record's last byte.
  const int header = 32 + 32 * static_cast<int>(table.fields.size()) + 1;
  table.header_length = 8192 - (8192 - header) / record * record;
  Rows expected;
  for (int r = 0; r < 60; r++) {
    std::vector<std::string> values;
    for (const testsupport::DbfField &f : table.fields) {
      std::string v(f.width, ' ');
      if (f.width > 0 && rng() % 5 != 0) v[rng() % f.width] = 'x';
      if (f.width > 0 && rng() % 3 == 0) v[0] = 'y';
      values.push_back(v);
    }
    table.Add(values);
    for (std::string &v : values)
      while (!v.empty() && v.back() == ' ') v.pop_back();
    expected.push_back(values);
  }
  return {table.Bytes(), expected};
}

// The columns a host asks for in row r of n columns, in that order.
struct HostPattern {
  const char *name;
  std::vector<int32_t> (*columns)(int r, int32_t n);
};

std::vector<int32_t> Every(int32_t n) {
  std::vector<int32_t> all;
  for (int32_t i = 0; i < n; i++) all.push_back(i);
  return all;
}

const HostPattern kHostPatterns[] = {
    {"every column", [](int, int32_t n) { return Every(n); }},
    {"every column backwards",
     [](int, int32_t n) {
       std::vector<int32_t> all = Every(n);
       return std::vector<int32_t>(all.rbegin(), all.rend());
     }},
    {"every column twice",
     [](int, int32_t n) {
       std::vector<int32_t> all = Every(n);
       all.insert(all.end(), all.begin(), all.end());
       return all;
     }},
    {"one column, the next one each row",
     [](int r, int32_t n) { return std::vector<int32_t>{r % n}; }},
    {"every column, then the last only, then none",
     [](int r, int32_t n) {
       if (r % 3 == 0) return Every(n);
       if (r % 3 == 1) return std::vector<int32_t>{n - 1};
       return std::vector<int32_t>{};
     }},
    {"every column, then a middle one twice",
     [](int r, int32_t n) {
       if (r % 2 == 0) return Every(n);
       return std::vector<int32_t>{n / 2, n / 2};
     }},
    {"one column in ten, from a column that moves",
     [](int r, int32_t n) {
       std::vector<int32_t> some;
       for (int32_t i = r % 10; i < n; i += 10) some.push_back(i);
       return some;
     }},
};

// Each host pattern gets every value it asks for as a full read gives it,
// whether the cursor trims the values one at a time or a row at once, and
// whichever value of a row comes first.
TEST_P(DbfPathTest, EveryHostPatternGetsTheTrimmedValues) {
  std::vector<differential::TrimTable> tables =
      differential::RandomTrimTables();
  tables.push_back(AwkwardFieldsTable());
  for (const HostPattern &pattern : kHostPatterns) {
    for (size_t t = 0; t < tables.size(); t++) {
      scripted::SetFile("h.dbf", tables[t].bytes);
      auto cursor = scripted::OpenCursor("h.dbf");
      ASSERT_TRUE(cursor) << "table " << t;
      const int32_t n = cursor->ColumnCount();
      int r = 0;
      for (const std::vector<std::string> &row : tables[t].rows) {
        ASSERT_TRUE(cursor->Next()) << "table " << t;
        for (int32_t column : pattern.columns(r, n))
          ASSERT_EQ(cursor->ColumnValue(column).Text(), row[column])
              << pattern.name << ": table " << t << ", row " << r
              << ", column " << column;
        r++;
      }
      EXPECT_FALSE(cursor->Next());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, DbfPathTest,
                         ::testing::ValuesIn(maskpaths::kPaths),
                         [](const auto &info) { return info.param.name; });

}  // namespace
