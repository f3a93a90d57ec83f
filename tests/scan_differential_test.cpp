// The fast scans checked against plain references: the CSV scanner against
// a byte-at-a-time model of the same buffer, the byte searches against
// naive loops, and the dBase trim against a plain trailing-space trim.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../host/byte_search.h"
#include "csv_reference.h"
#include "test_support.h"

using testsupport::DbfField;
using testsupport::DbfTable;
using testsupport::LoadPlugin;
using testsupport::ReadAll;
using testsupport::Rows;
using testsupport::WriteTempFile;
using namespace std::string_literals;

namespace {

// Text made of the given bytes, picked at random.
std::string RandomText(std::mt19937 *rng, size_t length,
                       const std::string &alphabet) {
  std::string s(length, ' ');
  for (char &c : s) c = alphabet[(*rng)() % alphabet.size()];
  return s;
}

class CsvDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testhost::Host::Get().Reset();
    plugin_ = LoadPlugin("csvcursor");
  }

  // Checks that the plug-in yields for the file what the model does.
  void ExpectSameRows(const std::string &file, const std::string &label) {
    std::string path = WriteTempFile("differential.csv", file);
    bool opened = false;
    Rows rows = ReadAll(*plugin_, path, &opened);
    ASSERT_TRUE(opened) << label;
    std::vector<csvreference::Row> expected = csvreference::Rows(file);
    ASSERT_EQ(rows.size(), expected.size()) << label;
    for (size_t i = 0; i < rows.size(); i++)
      ASSERT_EQ(rows[i], expected[i]) << label << ", row " << i;
  }

  std::unique_ptr<testhost::Plugin> plugin_;
};

struct WorkedCase {
  const char *name;
  std::string file;
  Rows rows;
};

// Cases worked by hand, so the model itself is known to be right.
const WorkedCase kWorkedCases[] = {
    {"three line ends",
     "a,b\r\nc,d\ne,f\r",
     {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
    {"empty lines", "\n\r\n\r\rx\n\n", {{"x"}}},
    {"doubled quotes", "\"x\"\"y\"\n", {{"x\"y"}}},
    {"two quotes", "\"\"\n", {{""}}},
    {"three quotes each side", "\"\"\"z\"\"\"\n", {{"\"z\""}}},
    {"stray quote", "ab\"d\n", {{"abd"}}},
    {"comma between quotes", "\"a,b\"\n", {{"a", "b"}}},
    {"trailing comma", "a,b,\n", {{"a", "b", ""}}},
    {"empty middle field", "a,,b", {{"a", "", "b"}}},
    {"no line end", "last", {{"last"}}},
    {"empty file", "", {}},
    {"quote last on the line", "ab\"\nc\"", {{"ab"}, {"c"}}},
    {"quote before comma", "\"a\"\",b\n", {{"a\"", "b"}}},
};

TEST_F(CsvDifferentialTest, ModelAndPluginGiveTheHandWorkedRows) {
  for (const WorkedCase &c : kWorkedCases) {
    EXPECT_EQ(csvreference::Rows(c.file), c.rows) << c.name;
    std::string path = WriteTempFile("worked.csv", c.file);
    EXPECT_EQ(ReadAll(*plugin_, path), c.rows) << c.name;
  }
}

TEST_F(CsvDifferentialTest, ModelHandlesTheBufferLimits) {
  std::string row8191(8191, 'q');
  EXPECT_EQ(csvreference::Rows(row8191 + "\n").size(), 1u);
  EXPECT_EQ(csvreference::Rows(row8191 + "\r\n").size(), 1u);
  EXPECT_EQ(csvreference::Rows(row8191 + "q\n" + "a\n").size(), 0u);
  std::string fields130;
  for (int i = 0; i < 130; i++) fields130 += (i ? "," : "") + std::to_string(i);
  std::vector<csvreference::Row> rows =
      csvreference::Rows(fields130 + "\nnext\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 128u);
  EXPECT_EQ(rows[0][127], "127");
  EXPECT_EQ(rows[1], csvreference::Row{"next"});
}

// Lines whose bytes each fall, in turn, on the end of the first read.
TEST_F(CsvDifferentialTest, LinesAcrossTheFirstReadAtEveryOffset) {
  const std::string kLines[] = {
      "abc,de,\"f\"\"g\",,\"h\",ij\n",
      "\"q\",\"\"\"r\"\"\",s\"t,\"\"\r\n",
      "one,two\rthree,four\r\n\r\n",
      "x,\"y,z\",\"\",w,\n",
      "\"0123456789abcdefghij\"\"klmnopqrstuvwxyz\",0123456789abcdefghijkl\n",
  };
  for (const std::string &line : kLines) {
    for (size_t before = 8192 - line.size() - 2; before <= 8191; before++) {
      std::string file = std::string(before, 'p') + "\n" + line + line + line;
      ExpectSameRows(file, "line " + line + " after " + std::to_string(before));
    }
  }
}

// Long lines and many fields at the limits, at the file's start and after
// a line that moves them across the first read.
TEST_F(CsvDifferentialTest, LongLinesAndFieldCountsAtTheLimits) {
  std::vector<std::string> lines;
  for (size_t length : {8190, 8191, 8192, 8193})
    for (const char *end : {"\n", "\r\n", "\r"}) {
      std::string quoted = "\"" + std::string(length - 2, 'w') + "\"";
      lines.push_back(std::string(length, 'v') + end);
      lines.push_back(quoted + end);
      lines.push_back(quoted.substr(0, length / 2) + "\"\"" +
                      quoted.substr(length / 2 + 2) + end);
    }
  for (int fields : {127, 128, 129, 130}) {
    std::string line;
    for (int i = 0; i < fields; i++)
      line += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    lines.push_back(line + "\n");
    lines.push_back(line + ",\n");
  }
  for (const std::string &line : lines)
    for (size_t before : {0, 1, 15, 16, 17, 100, 4000})
      ExpectSameRows(std::string(before, 'a') + "\n" + line + "b,c\n",
                     std::to_string(line.size()) + "-byte line after " +
                         std::to_string(before));
}

// Files shorter than one 16-byte piece, and a little longer.
TEST_F(CsvDifferentialTest, SmallFilesOfEveryLength) {
  std::mt19937 rng(7);
  for (size_t length = 0; length <= 48; length++)
    for (int i = 0; i < 20; i++)
      ExpectSameRows(RandomText(&rng, length, "ab,,\"\"\r\n"),
                     "small file " + std::to_string(length));
}

// Random files of mixed line lengths: after each compaction the lines fall
// on the read boundary at ever other offsets.
TEST_F(CsvDifferentialTest, RandomFiles) {
  std::mt19937 rng(11);
  for (int i = 0; i < 120; i++) {
    std::string file;
    size_t size = 10000 + rng() % 60000;
    while (file.size() < size) {
      size_t length = rng() % 8 == 0 ? 7900 + rng() % 400 : rng() % 300;
      file += RandomText(&rng, length, "abcdefgh,,,\"\" ");
      file += rng() % 4 == 0 ? "\r\n" : rng() % 2 ? "\n" : "\r";
    }
    if (rng() % 2) file.resize(file.size() - 1 - rng() % 10);
    ExpectSameRows(file, "random file " + std::to_string(i));
  }
}

// A copy of bytes in a heap block of exactly their size, so a sanitizer
// sees any load outside it.
std::unique_ptr<unsigned char[]> ExactCopy(const std::string &bytes) {
  std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size()]);
  memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

// Which search to check: the one the plug-ins use, or the word version.
struct SearchCase {
  const char *name;
  uint32_t (*find)(const unsigned char *, uint32_t, uint32_t, uint32_t,
                   unsigned char, unsigned char);
  void (*masks)(const unsigned char *, uint32_t, uint32_t, uint32_t,
                unsigned char, unsigned char, uint32_t *, uint32_t *);
  uint32_t (*trim)(const unsigned char *, uint32_t, uint32_t);
};

const SearchCase kSearches[] = {
    {"built", FindEither, MatchMasks, TrimSpaces},
    {"words", FindEitherByWords, MatchMasksByWords, TrimSpacesByWords},
};

// Names a case by its search in test listings.
void PrintTo(const SearchCase &c, std::ostream *out) { *out << c.name; }

class ByteSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ByteSearchTest, FindEitherAndMatchMasksAgreeWithALoop) {
  std::mt19937 rng(3);
  for (int i = 0; i < 20000; i++) {
    uint32_t limit = i % 10 == 0 ? rng() % 8193 : rng() % 100;
    std::string bytes = RandomText(&rng, limit, "xyz,\"\r\n");
    auto b = ExactCopy(bytes);
    uint32_t to = limit ? rng() % (limit + 1) : 0;
    uint32_t from = to ? rng() % (to + 1) : 0;
    uint32_t want = from;
    while (want < to && bytes[want] != ',' && bytes[want] != '"') want++;
    ASSERT_EQ(GetParam().find(b.get(), from, to, limit, ',', '"'), want)
        << limit << " " << from << " " << to;
    if (from == to) continue;
    uint32_t commas, quotes, want_commas = 0, want_quotes = 0;
    for (uint32_t j = from; j < to && j < from + 16; j++) {
      want_commas |= static_cast<uint32_t>(bytes[j] == ',') << (j - from);
      want_quotes |= static_cast<uint32_t>(bytes[j] == '"') << (j - from);
    }
    GetParam().masks(b.get(), from, to, limit, ',', '"', &commas, &quotes);
    ASSERT_EQ(commas, want_commas) << limit << " " << from << " " << to;
    ASSERT_EQ(quotes, want_quotes) << limit << " " << from << " " << to;
  }
}

TEST_P(ByteSearchTest, TrimSpacesAgreesWithAPlainTrim) {
  std::mt19937 rng(5);
  for (int i = 0; i < 20000; i++) {
    uint32_t width = rng() % 256;
    uint32_t from = rng() % 3 == 0 ? rng() % 20 : rng() % 400;
    // Mostly blanks, with a non-blank somewhere or nowhere.
    std::string bytes = RandomText(&rng, from + width, "  \x01\0abc"s);
    size_t blanks = rng() % (width + 1);
    for (size_t j = from + width - blanks; j < from + width; j++)
      bytes[j] = ' ';
    auto b = ExactCopy(bytes);
    uint32_t want = from + width;
    while (want > from && bytes[want - 1] == ' ') want--;
    ASSERT_EQ(GetParam().trim(b.get(), from, from + width), want)
        << from << " " << width;
  }
}

INSTANTIATE_TEST_SUITE_P(Searches, ByteSearchTest,
                         ::testing::ValuesIn(kSearches),
                         [](const auto &info) { return info.param.name; });

// dBase values of random widths and contents come out as a plain
// trailing-space trim of their field, across read boundaries.
TEST(DbfTrimDifferentialTest, ValuesAreTheFieldLessItsTrailingSpaces) {
  testhost::Host::Get().Reset();
  auto plugin = LoadPlugin("dbfcursor");
  std::mt19937 rng(13);
  for (int t = 0; t < 30; t++) {
    DbfTable table;
    uint32_t record = 1;
    while (record < 7500 && table.fields.size() < 200) {
      uint8_t width =
          static_cast<uint8_t>(t % 3 == 0 ? 1 + rng() % 255 : 1 + rng() % 20);
      if (record + width > 8000) break;
      table.fields.push_back(
          {"F" + std::to_string(table.fields.size()), width});
      record += width;
    }
    std::vector<std::vector<std::string>> expected;
    for (int r = 0; r < 40; r++) {
      std::vector<std::string> values;
      for (const DbfField &f : table.fields) {
        values.push_back(RandomText(&rng, rng() % (f.width + 1), " \tx\0y  "s));
      }
      bool deleted = r % 7 == 3;
      table.Add(values, deleted);
      if (deleted) continue;
      for (std::string &v : values)
        while (!v.empty() && v.back() == ' ') v.pop_back();
      expected.push_back(values);
    }
    std::string path = WriteTempFile("trim.dbf", table.Bytes());
    EXPECT_EQ(ReadAll(*plugin, path), expected) << "table " << t;
  }
}

}  // namespace
