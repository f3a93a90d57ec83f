// Stepping through dBase records and reading their values: deleted records,
// records across read boundaries, trailing blanks, out-of-range requests,
// and the real tables of the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "test_support.h"

using inprocess::Host;
using testsupport::DbfField;
using testsupport::DbfTable;
using testsupport::LoadPlugin;
using testsupport::ReadAll;
using testsupport::Rows;
using testsupport::WriteTempFile;

namespace {

// Writes small dBase tables to a temporary file, steps a cursor of the dbfcursor plug-in through
// them and compares what it yields with rows worked out beside the table. Read serves the tests
// that compare a whole table at once; Open serves those that need the cursor itself, where Next
// has to return true before a value can be asked for. NumberedTable builds large tables together
// with their expected rows, and the corpus test takes both from files listed in a manifest.
class DbfRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Get().Reset();
    plugin_ = LoadPlugin("dbfcursor");
    // A fatal failure in SetUp keeps the test body from running, so the bodies may use plugin_
    // without checking it.
    ASSERT_TRUE(plugin_);
  }
  // Cursors are locals of the test bodies and are destroyed before this runs, so a count above
  // zero is a host object that closing left behind.
  void TearDown() override { EXPECT_EQ(Host::Get().LiveCursors(), 0u); }
  std::unique_ptr<inprocess::Cursor> Open(const DbfTable &t) {
    return plugin_->OpenCursor(WriteTempFile("rows.dbf", t.Bytes()));
  }
  Rows Read(const DbfTable &t) {
    // An empty result could also come from a refused open, and the case with all records deleted
    // expects no rows, so the open is checked separately.
    bool opened = false;
    Rows rows = ReadAll(*plugin_, WriteTempFile("rows.dbf", t.Bytes()), &opened);
    EXPECT_TRUE(opened);
    return rows;
  }

  std::unique_ptr<inprocess::Plugin> plugin_;
};

// A table whose records are record_length bytes: the record's number, blank
// filler columns of up to 255 bytes, and a closing "|"; and the rows it
// should yield when the records deleted() names are deleted.
template <typename Deleted>
std::pair<DbfTable, Rows> NumberedTable(int records, int record_length, Deleted deleted) {
  DbfTable t;
  t.fields = {{"N", 8}};
  // The 10 bytes taken off are the deletion flag, the 8 of N and the 1 of END. A length of 1000
  // leaves 990, split into fillers of 255, 255, 255 and 225; a length of 10 leaves none.
  for (int left = record_length - 10; left > 0; left -= 255)
    t.fields.push_back({"FILL", static_cast<uint8_t>(std::min(left, 255))});
  t.fields.push_back({"END", 1});
  Rows expected;
  for (int i = 0; i < records; i++) {
    std::vector<std::string> row(t.fields.size(), "");
    row.front() = std::to_string(i);
    row.back() = "|";
    // The predicate is asked twice for each record, so it must give the same answer for the same
    // number.
    t.Add(row, deleted(i));
    if (!deleted(i)) expected.push_back(row);
  }
  return {t, expected};
}

TEST_F(DbfRowsTest, RecordsAcrossReadBoundariesComeOutWholeAndInOrder) {
  // Record lengths that divide 8192, that do not, and the largest allowed.
  for (int length : {10, 16, 127, 128, 1000, 4095, 4096, 4097, 7999, 8000}) {
    // Always more than three times 8192 bytes of records: length 10 gives 2460 records or 24600
    // bytes, length 8000 gives 6 records or 48000 bytes.
    int records = 3 * 8192 / length + 3;
    auto [table, expected] = NumberedTable(records, length, [](int) { return false; });
    // Confirms that the filler columns add up to the length under test, so the case exercises the
    // boundary it names.
    ASSERT_EQ(table.Record({}).size(), static_cast<size_t>(length));
    EXPECT_EQ(Read(table), expected) << "record length " << length;
  }
}

TEST_F(DbfRowsTest, DeletedRecordsAreSkipped) {
  struct Case {
    const char *what;
    bool (*deleted)(int);
  };
  const Case cases[] = {
      {"none", [](int) { return false; }},
      {"every other", [](int i) { return i % 2 == 1; }},
      {"a run in the middle", [](int i) { return i >= 100 && i < 700; }},
      {"the first ones", [](int i) { return i < 50; }},
      {"the last ones", [](int i) { return i >= 950; }},
      {"all", [](int) { return true; }},
  };
  for (const Case &c : cases) {
    // 1000 records of 40 bytes. The run in the middle deletes 600 of them, 24000 bytes, which is
    // more than two whole reads of 8192 without a live record.
    auto [table, expected] = NumberedTable(1000, 40, c.deleted);
    EXPECT_EQ(Read(table), expected) << c.what;
  }
}

TEST_F(DbfRowsTest, OnlyAStarFlagsADeletedRecord) {
  DbfTable t;
  t.fields = {{"A", 2}};
  // The length of 3 keeps the leading zero byte, which would otherwise end the string. A flag of
  // 0x1A inside the records neither ends the table nor hides its record.
  t.records = {std::string("\0ab", 3), "#cd", "*ef", std::string("\x1A") + "gh", " ij"};
  EXPECT_EQ(Read(t), (Rows{{"ab"}, {"cd"}, {"gh"}, {"ij"}}));
}

TEST_F(DbfRowsTest, TrailingBytesShorterThanARecordAreNoRow) {
  DbfTable t;
  t.fields = {{"A", 3}};
  t.Add({"one"}).Add({"two"});
  t.end_marker = true;  // 0x1A after the last record
  EXPECT_EQ(Read(t), (Rows{{"one"}, {"two"}}));
  t.end_marker = false;
  // A record takes 4 bytes, the flag and three of A; these are only 3.
  t.records.push_back(" th");  // cut inside the third record
  EXPECT_EQ(Read(t), (Rows{{"one"}, {"two"}}));
}

TEST_F(DbfRowsTest, ValuesLoseTrailingSpacesOnly) {
  DbfTable t;
  t.fields = {{"NUM", 6, 'N'}, {"TEXT", 8}, {"BLANK", 4}, {"TABS", 5}, {"NUL", 4}};
  // Record pads each value with blanks to its width, so "y" and a zero byte are stored with two
  // spaces after them. Only those spaces go; the zero byte, the tab and the leading blanks stay.
  t.records = {t.Record({"    42", "  a b", "", "x\t", std::string("y\0", 2)}) };
  t.records.push_back(t.Record({"-1.5", std::string("z\0  ", 4), "    ", " \t \t ", ""}));
  EXPECT_EQ(Read(t), (Rows{{"    42", "  a b", "", "x\t", std::string("y\0", 2)},
                           {"-1.5", std::string("z\0", 2), "", " \t \t", ""}}));
}

TEST_F(DbfRowsTest, AllBlankValueHasALengthOfZeroAndAPointer) {
  DbfTable t;
  t.fields = {{"A", 5}, {"Z", 0}};
  t.Add({""});
  auto cursor = Open(t);
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->Next());
  // Column 0 is blank and column 1 has no width. The non-null pointer sets an empty value apart
  // from a request that has no value, which gives null.
  for (int32_t column : {0, 1}) {
    inprocess::Value v = cursor->ColumnValue(column);
    EXPECT_NE(v.bytes, nullptr) << column;
    EXPECT_EQ(v.type, ColumnTypeText) << column;
    EXPECT_EQ(v.length, 0) << column;
  }
}

TEST_F(DbfRowsTest, EveryValueIsTextWhateverItsTypeLetter) {
  DbfTable t;
  t.fields = {{"C", 1, 'C'}, {"N", 1, 'N'}, {"D", 1, 'D'}, {"L", 1, 'L'},
              {"M", 1, 'M'}, {"I", 1, 'I'}, {"B", 1, 'B'}, {"X", 1, '?'}};
  t.Add({"1", "2", "3", "4", "5", "6", "7", "8"});
  auto cursor = Open(t);
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->Next());
  for (int32_t i = 0; i < 8; i++) EXPECT_EQ(cursor->ColumnValue(i).type, ColumnTypeText);
}

TEST_F(DbfRowsTest, OutOfRangeAndNoCurrentRecordGiveNothing) {
  DbfTable t;
  t.fields = {{"A", 3}, {"B", 3}};
  t.Add({"abc", "def"});
  auto cursor = Open(t);
  ASSERT_TRUE(cursor);
  auto expect_none = [&](int32_t column, const char *when) {
    // The out arguments start with values the call must overwrite, so one left unwritten shows up
    // as a failure.
    const char *bytes = "untouched";
    unsigned char type = 99;
    int32_t length = 99;
    cursor->Definition().column_value(cursor->State(), column, &bytes, &type, &length);
    EXPECT_EQ(bytes, nullptr) << when << " column " << column;
    EXPECT_EQ(type, 0) << when << " column " << column;
    EXPECT_EQ(length, 0) << when << " column " << column;
  };
  expect_none(0, "before the first row");
  ASSERT_TRUE(cursor->Next());
  for (int32_t column : {-1, 2, INT32_MIN, INT32_MAX}) expect_none(column, "on a row");
  // With every out argument null nothing is written, in range or not.
  for (int32_t column : {-1, 0, 1, 2})
    cursor->Definition().column_value(cursor->State(), column, nullptr, nullptr, nullptr);
  // The refused requests and the null out arguments have not moved the cursor off its row.
  EXPECT_EQ(cursor->ColumnValue(1).Text(), "def");
  EXPECT_FALSE(cursor->Next());
  expect_none(0, "after the end");
  EXPECT_FALSE(cursor->Next());  // and the end stays
}

TEST_F(DbfRowsTest, TableWithoutColumnsYieldsOneRowPerLiveRecord) {
  DbfTable t;
  t.records = {" ", "*", " ", "*", " "};
  // With no columns a record is the flag byte alone, so a closing 0x1A would be as long as a
  // record and, not being a star, would count as a fourth row.
  t.end_marker = false;
  auto cursor = Open(t);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->ColumnCount(), 0);
  int rows = 0;
  while (cursor->Next()) {
    rows++;
    EXPECT_EQ(cursor->ColumnValue(0).bytes, nullptr);
  }
  EXPECT_EQ(rows, 3);
}

// Every value of a row, taken first and read only after the other calls a
// host makes on that row (count, names, the values again), still holds its
// bytes; records cross many reads on the way.
TEST_F(DbfRowsTest, ValuesStayValidUntilTheNextRow) {
  // Records of 19 bytes, 2000 of them, make 38000 bytes, more than four reads of 8192.
  DbfTable table;
  table.fields = {{"A", 6}, {"B", 6}, {"C", 6}};
  Rows expected;
  for (int i = 0; i < 2000; i++) {
    std::string n = std::to_string(i);
    expected.push_back({"a" + n, "b" + n, "c" + n});
    table.Add(expected.back());
  }
  auto cursor = Open(table);
  ASSERT_TRUE(cursor);
  for (const auto &row : expected) {
    ASSERT_TRUE(cursor->Next());
    std::vector<inprocess::Value> taken;
    // A Value holds a pointer to its bytes, so the comparison at the end of the loop reads
    // whatever stands there by then.
    for (int32_t i = 0; i < 3; i++) taken.push_back(cursor->ColumnValue(i));
    EXPECT_EQ(cursor->ColumnCount(), 3);
    for (int32_t i = 2; i >= 0; i--) {
      EXPECT_TRUE(cursor->ColumnName(i));
      EXPECT_EQ(cursor->ColumnValue(i).bytes, taken[i].bytes);  // asked again: the same
    }
    for (int32_t i = 0; i < 3; i++) ASSERT_EQ(taken[i].Text(), row[i]) << "column " << i;
  }
  EXPECT_FALSE(cursor->Next());
}

// One line of the corpus manifest.
struct CorpusEntry {
  // The last two are paths relative to the corpus directory, not contents.
  std::string file, status, expected_rows, expected_columns;
  size_t rows = 0, columns = 0;
};

std::vector<CorpusEntry> CorpusEntries() {
  std::vector<CorpusEntry> entries;
  std::string dir = testsupport::CorpusDir();
  if (dir.empty()) return entries;
  std::istringstream manifest(testsupport::ReadFile(dir + "/MANIFEST.tsv"));
  std::string line;
  std::getline(manifest, line);  // column heads
  while (std::getline(manifest, line)) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    // The cells are read up to index 9, so a shorter line is passed over along with the other
    // formats.
    if (cells.size() < 10 || cells[1] != "dbf") continue;
    CorpusEntry e{cells[0], cells[3], cells[8], cells[9]};
    // std::stoul throws on an empty string; a blank cell leaves the count at 0.
    if (!cells[4].empty()) e.rows = std::stoul(cells[4]);
    if (!cells[5].empty()) e.columns = std::stoul(cells[5]);
    entries.push_back(e);
  }
  return entries;
}

// The expected rows of a corpus file, one JSON array per line.
Rows ExpectedRows(const std::string &path) {
  Rows rows;
  std::istringstream lines(testsupport::ReadFile(path));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> row;
    // A line that does not parse fails the test but still adds a row, so the later rows keep their
    // numbers.
    EXPECT_TRUE(testsupport::ParseLatin1JsonArray(line, &row)) << path;
    rows.push_back(row);
  }
  return rows;
}

TEST_F(DbfRowsTest, CorpusTablesYieldTheirExpectedRows) {
  std::vector<CorpusEntry> entries = CorpusEntries();
  if (entries.empty()) GTEST_SKIP() << testsupport::NoCorpusReason();
  std::string dir = testsupport::CorpusDir() + "/";
  for (const CorpusEntry &e : entries) {
    SCOPED_TRACE(e.file);
    auto cursor = plugin_->OpenCursor(dir + e.file);
    if (e.status == "refused") {
      EXPECT_FALSE(cursor);
      continue;
    }
    if (e.status != "ok") {  // any clean outcome: no cursor, or rows that end
      if (cursor) {
        // The limit turns a cursor that never ends into a failure of the check below instead of a
        // hang. Row is called to read the values of damaged tables too.
        for (int i = 0; i < 1000000 && cursor->Next(); i++) cursor->Row();
        EXPECT_FALSE(cursor->Next());
      }
      continue;
    }
    ASSERT_TRUE(cursor);
    std::vector<std::string> names;
    ASSERT_TRUE(testsupport::ParseLatin1JsonArray(
        testsupport::ReadFile(dir + e.expected_columns), &names));
    EXPECT_EQ(testsupport::ColumnNames(*cursor), names);
    EXPECT_EQ(names.size(), e.columns);
    Rows rows;
    while (cursor->Next()) rows.push_back(cursor->Row());
    Rows expected = ExpectedRows(dir + e.expected_rows);
    // Checks the manifest's count against the expected file, apart from what the cursor gave.
    EXPECT_EQ(expected.size(), e.rows);
    // Stops here on a mismatch, since the loop below indexes expected by the number of rows read.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); i++) ASSERT_EQ(rows[i], expected[i]) << "row " << i;
  }
}

}  // namespace
