// Damaged and hostile CSV files: long lines at the buffer's edges, line
// ends split across reads, too many fields, stray quotes, NUL and high
// bytes, paths that are not readable files, random bytes. Each yields rows
// made only of the file's own bytes and then ends (or refuses to open), the
// same every time, and leaves no file or cursor object behind.
#include <gtest/gtest.h>

#include <algorithm>

#if defined(__linux__)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <random>

#include "checks/csv_checks.h"
#include "holdings.h"
#include "test_support.h"

using inprocess::Host;
using testsupport::CurrentHoldings;
using testsupport::Holdings;
using testsupport::Rows;

namespace {

struct Damage {
  std::string name;
  std::string bytes;
  Rows rows;
};

void PrintTo(const Damage &d, std::ostream *out) { *out << d.name; }

std::vector<std::string> Fields(int from, int to) {
  std::vector<std::string> fields;
  for (int i = from; i < to; i++) fields.push_back("f" + std::to_string(i));
  return fields;
}

std::string Joined(const std::vector<std::string> &fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); i++) line += (i ? "," : "") + fields[i];
  return line;
}

std::vector<Damage> Cases() {
  using std::string;
  std::vector<Damage> cases = {
      {"Empty", "", {}},
      {"OnlyLineEnds", "\r\n\n\r\r\n\n\n\r", {}},
      {"NulAndHighBytes", string("\0,\xff\xfe\n\x80\0\0,\xc3\xa9\r\n", 13),
       {{string(1, '\0'), "\xff\xfe"}, {string("\x80\0\0", 3), "\xc3\xa9"}}},
      // One line of the first read ends in CR, its LF comes with the next;
      // and the same CR LF one byte and half a read earlier.
      {"CrLastOfReadThenLf", string(8191, 'x') + "\r\nnext,row\n",
       {{string(8191, 'x')}, {"next", "row"}}},
      {"CrLfAtTheEndOfRead", string(8190, 'p') + "\r\nq\r\n",
       {{string(8190, 'p')}, {"q"}}},
      {"CrLfInMidRead", string(4095, 'p') + "\r\nq\r\n", {{string(4095, 'p')}, {"q"}}},
      // The same after a row: the CR is still the last byte of the first read.
      {"RowThenCrLastOfReadThenLf", "a,b\n" + string(8187, 'y') + "\r\nlast\n",
       {{"a", "b"}, {string(8187, 'y')}, {"last"}}},
      // The third line starts at offset 8005, past what the first read
      // holds whole; the read that follows fills the buffer up to offset
      // 8005 + 8192, so the CR at 16196 is its last byte and the LF comes
      // with the read after it.
      {"CrLastOfLaterReadThenLf",
       "a,b\n" + string(8000, 'y') + "\n" + string(8191, 'z') + "\r\nlast\n",
       {{"a", "b"}, {string(8000, 'y')}, {string(8191, 'z')}, {"last"}}},
      {"Fields129", Joined(Fields(0, 129)) + "\nnext\n",
       {Fields(0, 128), {"next"}}},
      {"Fields300", Joined(Fields(0, 300)) + "\r\n" + Joined(Fields(0, 2)),
       {Fields(0, 128), Fields(0, 2)}},
  };
  // A line of 8191 bytes is a row whatever ends it; a longer one ends the
  // rows of the file, and the rows before it stay.
  const std::pair<const char *, const char *> ends[] = {
      {"Lf", "\n"}, {"Cr", "\r"}, {"CrLf", "\r\n"}};
  for (auto [end_name, end] : ends) {
    for (int length : {8191, 8192, 8193}) {
      string line(length, 'L');
      bool fits = length <= 8191;
      string suffix = std::to_string(length) + end_name;
      Rows alone = fits ? Rows{{line}, {"after"}} : Rows{};
      cases.push_back({"Line" + suffix, line + end + "after\n", alone});
      Rows after_row = {{"first", "row"}};
      if (fits) after_row.insert(after_row.end(), {{line}, {"after"}});
      cases.push_back({"RowThenLine" + suffix,
                       "first,row" + string(end) + line + end + "after\n",
                       after_row});
    }
    cases.push_back({string("LastLineOf8191") + end_name,
                     "a\n" + string(8191, 'z') + end, {{"a"}, {string(8191, 'z')}}});
  }
  // The last line needs no line end, but must still fit the buffer.
  cases.push_back({"LastLineOf8191NoEnd", "a\n" + string(8191, 'z'),
                   {{"a"}, {string(8191, 'z')}}});
  cases.push_back({"LastLineOf8192NoEnd", "a\n" + string(8192, 'z'), {{"a"}}});
  // Lone and doubled quotes at the start, middle and end of a field, of a
  // line, and next to commas.
  const std::pair<const char *, std::vector<string>> quotes[] = {
      {"\"", {""}},
      {"\"\"", {""}},
      {"\"\"\"", {"\""}},
      {"\"\"\"\"", {"\""}},
      {"\"a", {"a"}},
      {"a\"", {"a"}},
      {"a\"b", {"ab"}},
      {"a\"\"b", {"a\"b"}},
      {"a\"\"", {"a\""}},
      {"\"\"a\"\"", {"a\""}},
      {"\"a\"b\"c\"", {"abc"}},
      {"\",\"", {"", ""}},
      {",\"", {"", ""}},
      {"\",", {"", ""}},
      {"\"\",\"\"", {"", ""}},
      {"a,\"b\"\",c\"", {"a", "b\"", "c"}},
      {"\"\"\"\",\"\"\"\"", {"\"", "\""}},
  };
  int n = 0;
  for (const auto &[line, fields] : quotes) {
    string id = std::to_string(n++);
    cases.push_back({"Quotes" + id + "Lf", string(line) + "\nend", {fields, {"end"}}});
    cases.push_back({"Quotes" + id + "Last", "start\r" + string(line), {{"start"}, fields}});
  }
  return cases;
}

class CsvFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Get().Reset();
    plugin_ = testsupport::LoadPlugin("csvcursor");
    ASSERT_TRUE(plugin_);
  }
  std::unique_ptr<inprocess::Plugin> plugin_;
};

class CsvDamageTest : public CsvFixture,
                      public ::testing::WithParamInterface<Damage> {};

TEST_P(CsvDamageTest, YieldsTheFilesOwnRowsThenEnds) {
  const Damage &d = GetParam();
  std::string path =
      testsupport::WriteTempFile("damage-" + d.name + ".csv", d.bytes);
  const Holdings before = CurrentHoldings();
  for (int attempt = 0; attempt < 2; attempt++) {  // the same every time
    auto cursor = plugin_->OpenCursor(path);
    ASSERT_TRUE(cursor);
    Rows rows;
    while (cursor->Next()) {
      for (int32_t i = 0; i < cursor->ColumnCount(); i++)
        EXPECT_EQ(cursor->ColumnValue(i).type, ColumnTypeText);
      rows.push_back(cursor->Row());
    }
    EXPECT_EQ(rows, d.rows);
    EXPECT_FALSE(cursor->Next());
  }
  EXPECT_EQ(CurrentHoldings(), before);
}

// The non-empty lines of a file and each one's field count, the plain way.
std::vector<size_t> LineFieldCounts(const std::string &bytes) {
  std::vector<size_t> counts;
  size_t fields = 1, length = 0;
  for (size_t i = 0; i <= bytes.size(); i++) {
    char c = i < bytes.size() ? bytes[i] : '\n';
    if (c == '\r' || c == '\n') {
      if (length > 0) counts.push_back(fields);
      fields = 1;
      length = 0;
    } else {
      length++;
      fields += c == ',';
    }
  }
  return counts;
}

// cursorcat's scan warns of a line that ends the rows exactly when the
// reader yields fewer rows than the file has non-empty lines, and counts
// the rows cut at 128 fields among those it yields; going on past the
// rows, it finds the widest of all the file's lines.
TEST_P(CsvDamageTest, CursorcatSeesWhereTheReaderDropsData) {
  const Damage &d = GetParam();
  std::string path = testsupport::WriteTempFile("loss-" + d.name + ".csv", d.bytes);
  std::vector<size_t> lines = LineFieldCounts(d.bytes);
  const int64_t widest =
      lines.empty() ? 0 : static_cast<int64_t>(*std::max_element(lines.begin(), lines.end()));
  for (bool past_rows : {false, true}) {
    cursorcat::CsvLoss loss;
    ASSERT_TRUE(cursorcat::ScanCsvLoss(path, past_rows, &loss));
    EXPECT_EQ(loss.long_line != 0, d.rows.size() < lines.size()) << loss.long_line;
    int64_t cut = 0;
    for (size_t i = 0; i < d.rows.size(); i++) cut += lines[i] > 128;
    EXPECT_EQ(loss.cut_lines, cut);
    if (past_rows) {
      EXPECT_EQ(loss.file.widest_row, widest);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CsvDamageTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

using CsvUnreadableTest = CsvFixture;

// A directory opens on some systems; its first read fails, and a file whose
// first read fails does not open.
TEST_F(CsvUnreadableTest, DirectoryIsNull) {
  const Holdings before = CurrentHoldings();
  EXPECT_EQ(plugin_->Open(testsupport::TempDir()), nullptr);
  EXPECT_EQ(CurrentHoldings(), before);
}

TEST_F(CsvUnreadableTest, MissingFileIsNull) {
  const Holdings before = CurrentHoldings();
  EXPECT_EQ(plugin_->Open(testsupport::TempDir() + "/no-such-file.csv"),
            nullptr);
  EXPECT_EQ(CurrentHoldings(), before);
}

#if defined(__linux__)
TEST_F(CsvUnreadableTest, FirstReadFailingIsNull) {
  const Holdings before = CurrentHoldings();
  EXPECT_EQ(plugin_->Open("/proc/self/mem"), nullptr);
  EXPECT_EQ(CurrentHoldings(), before);
}

// A device that never ends: its first line fills the buffer without a line
// end, so there are no rows and the reading stops.
TEST_F(CsvUnreadableTest, EndlessZerosGiveNoRows) {
  const Holdings before = CurrentHoldings();
  bool opened = false;
  EXPECT_EQ(testsupport::ReadAll(*plugin_, "/dev/zero", &opened), Rows{});
  EXPECT_TRUE(opened);
  EXPECT_EQ(CurrentHoldings(), before);
}

// A FIFO no program writes to: the open does not wait for a writer, and the
// FIFO reads as an empty file.
TEST_F(CsvUnreadableTest, FifoWithoutWriterReadsAsEmpty) {
  std::string path = testsupport::TempDir() + "/fifo.csv";
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const Holdings before = CurrentHoldings();
  bool opened = false;
  EXPECT_EQ(testsupport::ReadAll(*plugin_, path, &opened), Rows{});
  EXPECT_TRUE(opened);
  EXPECT_EQ(CurrentHoldings(), before);
  unlink(path.c_str());
}
#endif

// Random bytes, and random text of the bytes that matter to the scanner:
// the same rows on every open, no value over 8191 bytes or holding a comma
// or a line end, at most 128 values a row, nothing left behind.
using CsvRandomTest = CsvFixture;

TEST_F(CsvRandomTest, RandomBytesGiveTheSameRowsEveryTime) {
  std::mt19937 random(20261222);
  const std::string alphabet = "ab,\"\r\n ";
  for (int i = 0; i < 200; i++) {
    std::string bytes(random() % 20000, '\0');
    for (char &c : bytes)
      c = i % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
    std::string path = testsupport::WriteTempFile("random.csv", bytes);
    const Holdings before = CurrentHoldings();
    Rows rows[2];
    for (int k = 0; k < 2; k++) rows[k] = testsupport::ReadAll(*plugin_, path);
    EXPECT_EQ(rows[0], rows[1]) << i;
    for (const auto &row : rows[0]) {
      ASSERT_GE(row.size(), 1u);
      ASSERT_LE(row.size(), 128u);
      for (const auto &v : row) {
        ASSERT_LE(v.size(), 8191u);
        ASSERT_EQ(v.find_first_of(",\r\n"), std::string::npos);
      }
    }
    ASSERT_EQ(CurrentHoldings(), before) << i;
  }
}

}  // namespace
