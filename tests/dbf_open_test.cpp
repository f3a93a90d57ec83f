// Opening dBase tables: the header numbers, the descriptor walk, the column
// catalogue and the references the cursor holds on column names.
#include <gtest/gtest.h>

#include "test_support.h"

using inprocess::Host;
using testsupport::ColumnNames;
using testsupport::DbfField;
using testsupport::DbfTable;
using testsupport::LoadPlugin;
using testsupport::ReadAll;
using testsupport::Rows;
using testsupport::WriteTempFile;

namespace {

class DbfOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Get().Reset();
    plugin_ = LoadPlugin("dbfcursor");
    ASSERT_TRUE(plugin_);
    strings_ = Host::Get().LiveStrings();
  }
  void TearDown() override {
    // Every open, failed or not, gives back what it took once closed.
    EXPECT_EQ(Host::Get().LiveStrings(), strings_);
    EXPECT_EQ(Host::Get().LiveCursors(), 0u);
    EXPECT_TRUE(Host::Get().Errors().empty());
  }
  std::unique_ptr<inprocess::Cursor> Open(const std::string &bytes) {
    return plugin_->OpenCursor(WriteTempFile("open.dbf", bytes));
  }

  std::unique_ptr<inprocess::Plugin> plugin_;
  size_t strings_ = 0;
};

// Sets the 16-bit little-endian number at offset in a table's bytes.
std::string WithInt16(std::string bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
  return bytes;
}

// A table of n one-byte columns named C0, C1, ...
DbfTable NarrowTable(int n) {
  DbfTable t;
  for (int i = 0; i < n; i++) t.fields.push_back({"C" + std::to_string(i), 1});
  return t;
}

DbfTable ThreeColumns() {
  DbfTable t;
  t.fields = {{"NAME", 10}, {"AGE", 5, 'N'}, {"CITY", 8}};
  t.Add({"Ada", "   36", "London"});
  return t;
}

struct HeaderCase {
  const char *what;
  std::string bytes;
  bool opens;
};

// Header numbers the open refuses, and their limits that it accepts.
std::vector<HeaderCase> HeaderCases() {
  std::string good = ThreeColumns().Bytes();
  DbfTable widest;
  widest.fields = {{"A", 250}};
  widest.record_length = 8000;
  DbfTable too_wide = widest;
  too_wide.record_length = 8001;
  DbfTable past_record = ThreeColumns();
  past_record.record_length = 23;  // 1 + 10 + 5 + 8 = 24
  DbfTable exactly = ThreeColumns();
  exactly.record_length = 24;
  DbfTable no_columns;
  no_columns.end_marker = false;
  DbfTable zero_width;
  zero_width.fields = {{"EMPTY", 0}, {"A", 3}};
  zero_width.Add({"", "abc"});
  return {
      {"empty file", "", false},
      {"one byte", good.substr(0, 1), false},
      {"31 bytes", good.substr(0, 31), false},
      {"32 header bytes without the descriptors", good.substr(0, 32), false},
      {"header and 0x0D of a table of no columns", no_columns.Bytes(), true},
      {"header length 0", WithInt16(good, 8, 0), false},
      {"header length 31", WithInt16(good, 8, 31), false},
      {"header length negative", WithInt16(good, 8, 0x8000), false},
      {"record length 0", WithInt16(good, 10, 0), false},
      {"record length negative", WithInt16(good, 10, 0x8000), false},
      {"record length 65535", WithInt16(good, 10, 0xFFFF), false},
      {"record length 8000", widest.Bytes(), true},
      {"record length 8001", too_wide.Bytes(), false},
      {"fields past the record length", past_record.Bytes(), false},
      {"fields filling the record exactly", exactly.Bytes(), true},
      {"a field of width 0", zero_width.Bytes(), true},
  };
}

TEST_F(DbfOpenTest, RefusesHeaderNumbersItCannotRead) {
  for (const HeaderCase &c : HeaderCases()) {
    auto cursor = Open(c.bytes);
    EXPECT_EQ(cursor != nullptr, c.opens) << c.what;
  }
}

TEST_F(DbfOpenTest, RefusesTheCorpusDbaseIITable) {
  if (testsupport::CorpusDir().empty()) GTEST_SKIP() << testsupport::NoCorpusReason();
  // dBase II: bytes 8 and 9 read as a header length of 19781.
  EXPECT_FALSE(plugin_->OpenCursor(testsupport::CorpusDir() +
                                   "/dbf/infused_dbase_02.dbf"));
}

TEST_F(DbfOpenTest, MissingFilesAndItemsGiveNull) {
  EXPECT_FALSE(plugin_->Open(testsupport::TempDir() + "/no-such-file.dbf"));
  EXPECT_FALSE(plugin_->Open(""));
  EXPECT_FALSE(plugin_->Open(testsupport::TempDir()));  // a directory
  EXPECT_FALSE(plugin_->OpenItem(nullptr));             // no path
  inprocess::FolderItemRecord no_path{nullptr};
  EXPECT_FALSE(plugin_->OpenItem(&no_path));
}

TEST_F(DbfOpenTest, ColumnNamesOffsetsAndWidths) {
  auto cursor = Open(ThreeColumns().Bytes());
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->ColumnCount(), 3);
  EXPECT_EQ(ColumnNames(*cursor), (std::vector<std::string>{"NAME", "AGE", "CITY"}));
  ASSERT_TRUE(cursor->Next());
  // Offsets 1, 11, 16 follow from widths 10, 5, 8.
  const char *record = cursor->ColumnValue(0).bytes - 1;
  EXPECT_EQ(cursor->ColumnValue(1).bytes, record + 11);
  EXPECT_EQ(cursor->ColumnValue(2).bytes, record + 16);
  EXPECT_EQ(cursor->Row(), (std::vector<std::string>{"Ada", "   36", "London"}));
}

TEST_F(DbfOpenTest, NameIsTheBytesBeforeTheFirstZeroAtMostEleven) {
  DbfTable t;
  t.fields = {{"NAME", 1}, {"ELEVENBYTES", 1}, {"", 1}, {std::string("AB\0CD", 5), 1}};
  std::string bytes = t.Bytes();
  // The descriptor's twelfth byte is the type letter, never part of a name.
  auto cursor = Open(bytes);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(ColumnNames(*cursor),
            (std::vector<std::string>{"NAME", "ELEVENBYTES", "", "AB"}));
}

TEST_F(DbfOpenTest, NameBytesAreKeptAsTheyStand) {
  DbfTable t;
  t.fields = {{"\xC4\xD6\x20\x01", 1}};
  auto cursor = Open(t.Bytes());
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->ColumnName(0), std::string("\xC4\xD6\x20\x01"));
}

struct WalkCase {
  const char *what;
  std::string bytes;
  int columns;  // -1: the open is refused
};

// The descriptor walk: a 0x0D, the header length, or the end of the first
// read ends it, in that order.
std::vector<WalkCase> WalkCases() {
  DbfTable none = ThreeColumns();
  none.fields.clear();
  none.records = {" "};
  DbfTable short_header = ThreeColumns();
  short_header.header_length = 40;  // the 0x0D stands at 128
  DbfTable other_end = ThreeColumns();
  other_end.terminator = false;
  std::string lf_end = other_end.Bytes();
  lf_end[32 + 3 * 32] = 0x0A;
  DbfTable no_terminator = ThreeColumns();
  no_terminator.terminator = false;  // header length 129: records at 129
  no_terminator.header_length = 32 + 3 * 32;
  DbfTable max = NarrowTable(254);
  DbfTable full_8192 = NarrowTable(255);
  full_8192.terminator = false;
  full_8192.header_length = 8192;
  DbfTable full_8193 = NarrowTable(255);
  full_8193.header_length = 8193;
  DbfTable too_many = NarrowTable(282);
  DbfTable header_in_descriptors = ThreeColumns();
  header_in_descriptors.header_length = 32 + 32 + 16;  // inside the second
  return {
      {"0x0D at offset 32", none.Bytes(), 0},
      {"header length 40 with the 0x0D further on", short_header.Bytes(), 0},
      {"descriptors ended by 0x0A", lf_end, 3},
      {"no terminator, header length right after", no_terminator.Bytes(), 3},
      {"header length inside the descriptors", header_in_descriptors.Bytes(), 1},
      {"254 descriptors", max.Bytes(), 254},
      {"255 descriptors, header length 8192", full_8192.Bytes(), 255},
      {"255 descriptors, header length 8193", full_8193.Bytes(), 255},
      {"282 descriptors run past the first read", too_many.Bytes(), -1},
  };
}

TEST_F(DbfOpenTest, DescriptorWalk) {
  for (const WalkCase &c : WalkCases()) {
    auto cursor = Open(c.bytes);
    if (c.columns < 0) {
      EXPECT_FALSE(cursor) << c.what;
      continue;
    }
    ASSERT_TRUE(cursor) << c.what;
    EXPECT_EQ(cursor->ColumnCount(), c.columns) << c.what;
  }
}

TEST_F(DbfOpenTest, DescriptorsWithoutTerminatorCutByTheEndOfTheFile) {
  // Three descriptors, the last one cut short by the end of the file, and a
  // header length beyond it: the catalogue cannot be seen whole.
  DbfTable t = ThreeColumns();
  t.terminator = false;
  t.records.clear();
  t.end_marker = false;
  std::string bytes = t.Bytes().substr(0, 32 + 2 * 32 + 20);
  EXPECT_FALSE(Open(bytes));
}

TEST_F(DbfOpenTest, RowsStartAtTheHeaderLength) {
  DbfTable t = ThreeColumns();
  t.header_length = 32 + 3 * 32 + 1 + 263;  // a backlink area after the 0x0D
  t.records = {t.Record({"Bo", "7", "Oslo"})};
  auto cursor = Open(t.Bytes());
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Row(), (std::vector<std::string>{"Bo", "7", "Oslo"}));
  EXPECT_FALSE(cursor->Next());
}

TEST_F(DbfOpenTest, HeaderLengthBeyondTheFirstRead) {
  // 254 columns padded to a header of 8193 + 5000 bytes: the records begin
  // in the second read.
  for (int header : {8193, 8192 + 5000, 20000, 32767}) {
    DbfTable t = NarrowTable(254);
    t.header_length = header;
    std::vector<std::string> values(254, "x");
    values[0] = "a";
    values[253] = "z";
    t.Add(values).Add(values, true).Add(std::vector<std::string>(254, "y"));
    auto cursor = Open(t.Bytes());
    ASSERT_TRUE(cursor) << header;
    ASSERT_TRUE(cursor->Next()) << header;
    EXPECT_EQ(cursor->Row(), values) << header;
    ASSERT_TRUE(cursor->Next()) << header;
    EXPECT_EQ(cursor->Row(), std::vector<std::string>(254, "y")) << header;
    EXPECT_FALSE(cursor->Next()) << header;
  }
}

TEST_F(DbfOpenTest, FileEndingBeforeItsHeaderLengthHasNoRows) {
  for (int header : {200, 8192, 9000, 30000}) {
    DbfTable t = ThreeColumns();
    t.header_length = header;
    std::string bytes = t.Bytes().substr(0, 32 + 3 * 32 + 1);
    auto cursor = Open(bytes);
    ASSERT_TRUE(cursor) << header;
    EXPECT_EQ(cursor->ColumnCount(), 3);
    EXPECT_FALSE(cursor->Next()) << header;
    EXPECT_FALSE(cursor->Next()) << header;
  }
}

TEST_F(DbfOpenTest, NameReferences) {
  Host &host = Host::Get();
  auto cursor = Open(ThreeColumns().Bytes());
  ASSERT_TRUE(cursor);
  // One reference per column name, owned by the cursor.
  EXPECT_EQ(host.LiveStrings(), strings_ + 3);
  HostString name = cursor->ColumnNameHandle(1);
  ASSERT_TRUE(name);
  EXPECT_EQ(host.Text(name), "AGE");
  EXPECT_EQ(host.References(name), 2);  // the cursor's and the caller's
  host.Unlock(name);
  EXPECT_EQ(host.References(name), 1);
  for (int32_t column : {-1, 3, 1000, INT32_MIN, INT32_MAX})
    EXPECT_EQ(cursor->ColumnNameHandle(column), nullptr) << column;
  EXPECT_EQ(host.References(name), 1);
  cursor->Close();
  EXPECT_EQ(host.LiveStrings(), strings_);  // close gives up the cursor's
}

TEST_F(DbfOpenTest, CorpusColumnNames) {
  if (testsupport::CorpusDir().empty()) GTEST_SKIP() << testsupport::NoCorpusReason();
  auto cursor = plugin_->OpenCursor(testsupport::CorpusDir() + "/dbf/infused_dbase_03.dbf");
  ASSERT_TRUE(cursor);
  std::vector<std::string> names = ColumnNames(*cursor);
  ASSERT_EQ(names.size(), 31u);
  EXPECT_EQ(names.front(), "Point_ID");
  EXPECT_EQ(names.back(), "Point_ID");  // duplicate names stand as they are
}

}  // namespace
