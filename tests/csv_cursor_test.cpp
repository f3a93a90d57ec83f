// Reading CSV files: line ends, quotes, field limits, long lines, and the
// cursor's row-ahead lifecycle.
#include <gtest/gtest.h>

#include "test_support.h"

using inprocess::Host;
using testsupport::LoadPlugin;
using testsupport::ReadAll;
using testsupport::Rows;
using testsupport::WriteTempFile;

namespace {

// Runs the csvcursor plug-in inside the test process and checks the rows and raw column values it
// gives for exact file bytes. Each test writes its bytes to a temporary file, then either drains
// the file with Read or steps a live cursor from Open. SetUp resets the shared Host and loads the
// plug-in anew, and TearDown expects no live cursor, so a cursor must be destroyed before its test
// body returns. Tests of the format and the limits compare whole row lists; tests of the lifecycle
// call Next and the column functions in a set order.
class CsvCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Get().Reset();
    plugin_ = LoadPlugin("csvcursor");
    // A fatal failure here makes gtest skip the test body, so the tests use plugin_ without
    // checking it.
    ASSERT_TRUE(plugin_);
  }
  void TearDown() override { EXPECT_EQ(Host::Get().LiveCursors(), 0u); }
  Rows Read(const std::string &bytes) {
    bool opened = false;
    Rows rows = ReadAll(*plugin_, WriteTempFile("read.csv", bytes), &opened);
    // An empty file and a failed open could both give no rows; the flag tells them apart.
    // ASSERT_TRUE would not compile in a function that returns a value.
    EXPECT_TRUE(opened);
    return rows;
  }
  // The result is not checked here, so callers assert it before use.
  std::unique_ptr<inprocess::Cursor> Open(const std::string &bytes) {
    return plugin_->OpenCursor(WriteTempFile("open.csv", bytes));
  }

  std::unique_ptr<inprocess::Plugin> plugin_;
};

struct TextCase {
  const char *what;
  std::string bytes;
  Rows rows;
};

// An opening quote is dropped, a doubled one gives one quote, and any other lone quote vanishes.
// So """z""" loses its first quote, keeps one from each pair and loses the last, leaving "z" with
// its quotes. Commas split even between quotes. A line without bytes gives no row, while a line of
// two quotes gives one empty field.
const TextCase kTextCases[] = {
    {"each kind of line end", "a,b\r\nc,d\ne,f\r", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
    {"empty file", "", {}},
    {"only line ends", "\r\n\n\r\r\n\n\n\r", {}},
    {"empty lines between rows", "\n\na\r\n\r\n\rb\n\n", {{"a"}, {"b"}}},
    {"last line without a line end", "a\nb,c", {{"a"}, {"b", "c"}}},
    {"LF CR is two line ends", "a\n\rb", {{"a"}, {"b"}}},
    {"doubled quote inside quotes", "\"x\"\"y\"", {{"x\"y"}}},
    {"two quotes make an empty field", "\"\"", {{""}}},
    {"three quotes each side", "\"\"\"z\"\"\"", {{"\"z\""}}},
    {"a lone quote inside is dropped", "ab\"d", {{"abd"}}},
    {"a quote alone", "\"", {{""}}},
    {"a quote before a comma", "a\",b", {{"a", "b"}}},
    {"a comma between quotes splits", "\"a,b\"", {{"a", "b"}}},
    {"quoted fields", "\"one\",\"two\",three", {{"one", "two", "three"}}},
    {"a doubled quote at the start", "\"\"\"a\",b", {{"\"a", "b"}}},
    {"a trailing comma opens an empty field", "a,b,", {{"a", "b", ""}}},
    {"an empty field in the middle", "a,,b", {{"a", "", "b"}}},
    {"a lone comma", ",", {{"", ""}}},
    {"blanks are kept", "  a , b  ", {{"  a ", " b  "}}},
    {"NUL and high bytes are kept", std::string("\0\xff,\x80\x01\n", 6),
     {{std::string("\0\xff", 2), "\x80\x01"}}},
    {"rows of different field counts", "a\nb,c\nd,e,f\n", {{"a"}, {"b", "c"}, {"d", "e", "f"}}},
};

TEST_F(CsvCursorTest, TextFormat) {
  for (const TextCase &c : kTextCases) EXPECT_EQ(Read(c.bytes), c.rows) << c.what;
}

// A line of n fields named f0, f1, ...
std::string FieldsLine(int n) {
  std::string line;
  for (int i = 0; i < n; i++) line += (i ? ",f" : "f") + std::to_string(i);
  return line;
}

TEST_F(CsvCursorTest, AtMost128FieldsAndTheRestOfTheLineIsDropped) {
  // With n = 129 the last field kept is f127. The row "next" shows that the dropped fields do not
  // turn into a row of their own.
  for (int n : {127, 128, 129, 130, 500}) {
    Rows rows = Read(FieldsLine(n) + "\nnext\n");
    ASSERT_EQ(rows.size(), 2u) << n;
    ASSERT_EQ(rows[0].size(), static_cast<size_t>(std::min(n, 128))) << n;
    EXPECT_EQ(rows[0].back(), "f" + std::to_string(std::min(n, 128) - 1)) << n;
    EXPECT_EQ(rows[1], std::vector<std::string>{"next"}) << n;
  }
  // A comma right after the 128th field leaves no empty 129th.
  Rows rows = Read(FieldsLine(128) + ",\n");
  EXPECT_EQ(rows[0].size(), 128u);
}

struct LongLineCase {
  size_t length;        // bytes before the line end
  const char *end;      // the line end, possibly none
  size_t rows;          // rows of the file: the long line, then "tail"
};

// A line must leave room in the 8192-byte buffer: 8191 bytes and a one-byte line end fill it
// exactly. With CR LF the LF arrives in the next read and counts as an empty line, which gives no
// row.
TEST_F(CsvCursorTest, LinesUpTo8191BytesFitAndLongerOnesEndTheRows) {
  const LongLineCase cases[] = {
      {8191, "\n", 2}, {8191, "\r\n", 2}, {8191, "\r", 2}, {8191, "", 1},
      {8192, "\n", 0}, {8192, "\r\n", 0}, {8192, "\r", 0}, {8192, "", 0},
      {8193, "\n", 0}, {8193, "\r\n", 0}, {8193, "", 0},   {8190, "\r\n", 2},
  };
  for (const LongLineCase &c : cases) {
    std::string line(c.length, 'x');
    line[0] = 'a';
    // Without a line end, "tail" would join the long line and change its length, so it is left
    // out.
    std::string bytes = line + c.end + (*c.end ? "tail\n" : "");
    Rows rows = Read(bytes);
    SCOPED_TRACE(std::to_string(c.length) + " bytes, end " + std::to_string(strlen(c.end)));
    ASSERT_EQ(rows.size(), c.rows);
    if (c.rows >= 1) {
      EXPECT_EQ(rows[0], std::vector<std::string>{line});
    }
    if (c.rows == 2) {
      EXPECT_EQ(rows[1], std::vector<std::string>{"tail"});
    }
  }
}

// The two short rows are given before the 9000 bytes fill the buffer with no line end. Reading
// stops there, so "after" is never reached.
TEST_F(CsvCursorTest, LongLineAfterGoodRowsKeepsThemAndEndsTheFile) {
  std::string bytes = "a\nb\n" + std::string(9000, 'y') + "\nafter\n";
  EXPECT_EQ(Read(bytes), (Rows{{"a"}, {"b"}}));
}

TEST_F(CsvCursorTest, LinesAcrossEveryReadBoundaryComeOutWhole) {
  // Lines of every length from 1 to 300 bytes in turn: their ends fall on
  // every offset class around the 8192-byte read boundaries.
  std::string bytes;
  Rows expected;
  for (int round = 0; round < 3; round++) {
    for (int length = 1; length <= 300; length++) {
      std::string a = std::to_string(length), b(length, static_cast<char>('a' + round));
      // Length 3 ends in CR LF, 4 in LF and 5 in CR. The next line starts with a digit, so a lone
      // CR cannot pair with an LF after it. The three rounds make about 141,700 bytes, over 17
      // buffers.
      bytes += a + ",\"" + b + "\"" + (length % 3 == 0 ? "\r\n" : length % 3 == 1 ? "\n" : "\r");
      expected.push_back({a, b});
    }
  }
  EXPECT_EQ(Read(bytes), expected);
}

TEST_F(CsvCursorTest, OpenScansTheFirstRowAhead) {
  auto cursor = Open("a,b,c\nd\ne,f\n");
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->ColumnCount(), 3);  // known before the first next row
  EXPECT_EQ(cursor->ColumnValue(2).Text(), "c");
  ASSERT_TRUE(cursor->Next());  // the first row, without moving
  EXPECT_EQ(cursor->Row(), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->ColumnCount(), 1);
  EXPECT_EQ(cursor->Row(), std::vector<std::string>{"d"});
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Row(), (std::vector<std::string>{"e", "f"}));
  // Asked twice, because the end must hold on repeated calls.
  EXPECT_FALSE(cursor->Next());
  EXPECT_FALSE(cursor->Next());
}

// A file without rows still opens, unlike a missing one, which gives null.
TEST_F(CsvCursorTest, EmptyFileOpensWithNoRow) {
  for (const char *bytes : {"", "\n", "\r\n\r\n"}) {
    auto cursor = Open(bytes);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->ColumnCount(), 0);
    EXPECT_FALSE(cursor->Next());
    EXPECT_FALSE(cursor->Next());
  }
}

TEST_F(CsvCursorTest, OutOfRangeValuesGiveNothing) {
  auto cursor = Open("a,b\n");
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->Next());
  // For a row of two fields, 2 is the first column past the end and 128 is the first past the
  // field limit.
  for (int32_t column : {-1, 2, 128, INT32_MIN, INT32_MAX}) {
    // The outputs start with values the call must overwrite, so one that returned without writing
    // them would fail the checks.
    const char *bytes = "untouched";
    unsigned char type = 99;
    int32_t length = 99;
    cursor->Definition().column_value(cursor->State(), column, &bytes, &type, &length);
    EXPECT_EQ(bytes, nullptr) << column;
    EXPECT_EQ(type, 0) << column;
    EXPECT_EQ(length, 0) << column;
  }
  // Each output pointer may be null, for valid columns as well as for those out of range.
  for (int32_t column : {-1, 0, 1, 2})
    cursor->Definition().column_value(cursor->State(), column, nullptr, nullptr, nullptr);
  inprocess::Value v = cursor->ColumnValue(1);
  EXPECT_EQ(v.Text(), "b");
  EXPECT_EQ(v.type, ColumnTypeText);
}

// Once the rows have ended the cursor gives no row: the last row's fields
// would point into a buffer a later read has refilled.
TEST_F(CsvCursorTest, AfterTheLastRowNoRowIsGiven) {
  // Every case ends with the row "bc,d", so columns 0 and 1 were valid until Next returned false.
  const struct {
    const char *what;
    std::string bytes;
    int rows;
  } cases[] = {
      {"a long line refills the buffer", "a\nbc,d\n" + std::string(9000, 'y'), 2},
      {"the end of the file", "a\nbc,d\n", 2},
      {"a last line without a line end", "a\nbc,d", 2},
  };
  for (const auto &c : cases) {
    auto cursor = Open(c.bytes);
    ASSERT_TRUE(cursor) << c.what;
    for (int i = 0; i < c.rows; i++) ASSERT_TRUE(cursor->Next()) << c.what;
    EXPECT_EQ(cursor->ColumnCount(), 2) << c.what;
    // The second pass checks that another Next after the end does not bring the old fields back.
    for (int i = 0; i < 2; i++) {
      EXPECT_FALSE(cursor->Next()) << c.what;
      EXPECT_EQ(cursor->ColumnCount(), 0) << c.what;
      for (int32_t column : {0, 1}) {
        const char *bytes = "untouched";
        unsigned char type = 99;
        int32_t length = 99;
        cursor->Definition().column_value(cursor->State(), column, &bytes, &type, &length);
        EXPECT_EQ(bytes, nullptr) << c.what;
        EXPECT_EQ(type, 0) << c.what;
        EXPECT_EQ(length, 0) << c.what;
      }
    }
  }
}

// A null item and an item whose path is null are separate cases, and both must be refused.
TEST_F(CsvCursorTest, MissingFilesAndItemsGiveNull) {
  EXPECT_FALSE(plugin_->Open(testsupport::TempDir() + "/no-such-file.csv"));
  EXPECT_FALSE(plugin_->Open(""));
  EXPECT_FALSE(plugin_->Open(testsupport::TempDir()));  // a directory
  EXPECT_FALSE(plugin_->OpenItem(nullptr));
  inprocess::FolderItemRecord no_path{nullptr};
  EXPECT_FALSE(plugin_->OpenItem(&no_path));
}

TEST_F(CsvCursorTest, SamplesFileReadsAsDocumented) {
  std::string sample = testsupport::ReadFile(std::string(VRIX_SOURCE_DIR) + "/samples/notes.csv");
  ASSERT_FALSE(sample.empty());
  // Row 3 has four fields under a header of three: rows are neither padded nor cut to match the
  // header.
  EXPECT_EQ(Read(sample), (Rows{{"id", "name", "note"},
                                {"1", "Ada", "said \"hi\""},
                                {"2", "Bo", ""},
                                {"3", "", "a", " b"},
                                {"4", "Cy", "last line without a line end"}}));
}

}  // namespace
