// The fast scans checked against plain references: the CSV scanner against
// a byte-at-a-time model of the same buffer, the byte masks and the byte
// removal of each search path and the marking of a quoted line's dropped
// quotes against naive loops, and the dBase trim against a plain
// trailing-space trim.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string.h>
#include <string>
#include <vector>

#include "../bytes/csv_classes.h"
#include "../bytes/kernels.h"
#include "../bytes/non_blank.h"
#include "../host/read_buffer.h"
#include "csv_reference.h"
#include "differential_files.h"
#include "mask_paths.h"
#include "test_support.h"

using differential::LabeledFile;
using differential::RandomText;
using testsupport::LoadPlugin;
using testsupport::ReadAll;
using testsupport::Rows;
using testsupport::WriteTempFile;
using namespace std::string_literals;

namespace {

class CsvDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inprocess::Host::Get().Reset();
    plugin_ = LoadPlugin("csvcursor");
  }

  // Checks that the plug-in yields for each file what the model does.
  void ExpectSameRows(const std::vector<LabeledFile> &files) {
    for (const LabeledFile &f : files) {
      std::string path = WriteTempFile("differential.csv", f.bytes);
      bool opened = false;
      Rows rows = ReadAll(*plugin_, path, &opened);
      ASSERT_TRUE(opened) << f.label;
      ASSERT_TRUE(differential::SameAsModel(rows, f.bytes)) << f.label;
    }
  }

  std::unique_ptr<inprocess::Plugin> plugin_;
};

TEST_F(CsvDifferentialTest, ModelAndPluginGiveTheHandWorkedRows) {
  for (const differential::WorkedCase &c : differential::WorkedCases()) {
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

TEST_F(CsvDifferentialTest, LinesAcrossTheFirstReadAtEveryOffset) {
  ExpectSameRows(differential::LinesAcrossTheFirstRead());
}

TEST_F(CsvDifferentialTest, LongLinesAndFieldCountsAtTheLimits) {
  ExpectSameRows(differential::LongLinesAndFieldCountsAtTheLimits());
}

TEST_F(CsvDifferentialTest, SmallFilesOfEveryLength) {
  ExpectSameRows(differential::SmallFilesOfEveryLength());
}

TEST_F(CsvDifferentialTest, QuoteRunsAcrossBlocks) {
  ExpectSameRows(differential::QuoteRunsAcrossBlocks());
}

TEST_F(CsvDifferentialTest, RandomFiles) {
  ExpectSameRows(differential::RandomFiles());
}

class ByteMaskTest : public maskpaths::MaskPathTest {};

// Bytes that set every mask bit somewhere, and bytes that share most of
// their bits with them (0x8D and 0xAC differ from CR and comma in the top
// bit only), in a buffer-sized block.
std::vector<unsigned char> RandomBuffer(std::mt19937 *rng) {
  const std::string alphabet = "\r\n,\" x\x8D\xAC\xA2\xA0\x0C\x2D\0"s;
  std::vector<unsigned char> b(kReadBufferSize);
  for (unsigned char &c : b) c = alphabet[(*rng)() % alphabet.size()];
  return b;
}

TEST_P(ByteMaskTest, CSVBlocksAgreeWithALoop) {
  std::mt19937 rng(3);
  for (int i = 0; i < 200; i++) {
    std::vector<unsigned char> b = RandomBuffer(&rng);
    uint32_t first = rng() % kMaskWords;
    uint32_t last = first + rng() % (kMaskWords - first + 1);
    uint64_t ends[kMaskWords] = {}, commas[kMaskWords] = {},
             quotes[kMaskWords] = {};
    ClassifyCSVBlocks(GetParam().path, b.data(), first, last, ends, commas,
                      quotes);
    for (uint32_t k = 0; k < kMaskWords; k++) {
      uint64_t want_ends = 0, want_commas = 0, want_quotes = 0;
      for (uint32_t j = 0; k >= first && k < last && j < 64; j++) {
        unsigned char c = b[64 * k + j];
        want_ends |= static_cast<uint64_t>(c == '\r' || c == '\n') << j;
        want_commas |= static_cast<uint64_t>(c == ',') << j;
        want_quotes |= static_cast<uint64_t>(c == '"') << j;
      }
      ASSERT_EQ(ends[k], want_ends) << "block " << k;
      ASSERT_EQ(commas[k], want_commas) << "block " << k;
      ASSERT_EQ(quotes[k], want_quotes) << "block " << k;
    }
  }
}

TEST_P(ByteMaskTest, NonBlankMaskAgreesWithALoop) {
  std::mt19937 rng(5);
  for (int i = 0; i < 20; i++) {
    std::vector<unsigned char> b = RandomBuffer(&rng);
    uint32_t first = rng() % kMaskWords;
    uint32_t count = rng() % (kMaskWords - first + 1);
    uint64_t masks[kMaskWords + 1];
    masks[count] = 0x5EED;  // must stay as it is
    NonBlankMasks(GetParam().path, b.data() + 64 * first, count, masks);
    ASSERT_EQ(masks[count], 0x5EEDu);
    for (uint32_t k = 0; k < count; k++) {
      uint64_t want = 0;
      for (uint32_t j = 0; j < 64; j++)
        want |= static_cast<uint64_t>(b[64 * (first + k) + j] != ' ') << j;
      ASSERT_EQ(masks[k], want) << "block " << first + k;
    }
  }
}

// The marked bytes of a range go, the others move down in order, and no
// byte past the range's end is written, for ranges that start and end
// anywhere in a 16-byte piece and drop bytes sparsely or densely.
TEST_P(ByteMaskTest, DroppingMarkedBytesAgreesWithALoop) {
  std::mt19937 rng(21);
  for (int i = 0; i < 2000; i++) {
    std::vector<unsigned char> b = RandomBuffer(&rng);
    const uint32_t from = rng() % kReadBufferSize;
    const uint32_t end = from + rng() % (i % 2 ? 200 : kReadBufferSize - from + 1);
    if (end > kReadBufferSize) continue;
    uint64_t dropped[kMaskWords] = {};
    const uint32_t density = 1 + rng() % 4;
    for (uint32_t at = from; at < end; at++)
      if (rng() % 4 < density - 1 || (at == from && rng() % 2))
        dropped[at >> 6] |= 1ull << (at & 63);
    std::vector<unsigned char> want(b.begin(), b.begin() + from);
    for (uint32_t at = from; at < end; at++)
      if (!(dropped[at >> 6] >> (at & 63) & 1)) want.push_back(b[at]);
    const std::vector<unsigned char> after(b.begin() + end, b.end());
    const uint32_t new_end =
        DropMarkedBytes(GetParam().path, b.data(), dropped, from, end);
    ASSERT_EQ(new_end, want.size()) << from << " " << end;
    ASSERT_TRUE(std::equal(want.begin(), want.end(), b.begin())) << from << " " << end;
    ASSERT_TRUE(std::equal(after.begin(), after.end(), b.begin() + end)) << from << " " << end;
  }
}

// Marks in a span move down by the dropped bits below them, as they stand
// once DropMarkedBytes has run, written over the dropped mask itself as
// the quoted split does, for spans that start and end anywhere in a word
// and drop bits sparsely or densely.
TEST_P(ByteMaskTest, SqueezedBitsAgreeWithALoop) {
  std::mt19937 rng(34);
  for (int i = 0; i < 2000; i++) {
    const uint32_t start = rng() % kReadBufferSize;
    const uint32_t end = start + 1 + rng() % (i % 2 ? 200 : kReadBufferSize - start);
    if (end > kReadBufferSize) continue;
    uint64_t marks[kMaskWords] = {}, dropped[kMaskWords] = {};
    const uint32_t density = rng() % 4;
    std::vector<uint32_t> want;  // where each mark lands
    uint32_t gone = 0;
    for (uint32_t at = 0; at < kReadBufferSize; at++) {
      const bool inside = at >= start && at < end;
      const uint32_t r = rng() % 4;
      if (inside && r < density) {
        dropped[at >> 6] |= 1ull << (at & 63);
        gone++;
      } else if (r == 3) {  // marks outside the span are not taken
        marks[at >> 6] |= 1ull << (at & 63);
        if (inside) want.push_back(at - gone);
      }
    }
    if (!SqueezeBits(GetParam().path, marks, dropped, start, end, dropped))
      GTEST_SKIP() << "the " << GetParam().name
                   << " path counts the dropped bytes in the split instead";
    std::vector<uint32_t> got;
    for (uint32_t at = start; at < end - gone; at++)
      if (dropped[at >> 6] >> (at & 63) & 1) got.push_back(at);
    ASSERT_EQ(got, want) << start << " " << end;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ByteMaskTest, ::testing::ValuesIn(maskpaths::kPaths),
                         [](const auto &info) { return info.param.name; });

// The quotes the unquoting of the line [start, end) of b drops, a byte at
// a time: the quote opening a field, and of two quotes in a row inside a
// field the first (the second stays as the one written); any other quote.
std::vector<uint32_t> DroppedQuotesOneByOne(const std::vector<unsigned char> &b,
                                            uint32_t start, uint32_t end) {
  std::vector<uint32_t> dropped;
  bool field_start = true;
  for (uint32_t at = start; at < end; at++) {
    const bool opens = field_start;
    field_start = b[at] == ',';
    if (b[at] != '"') continue;
    dropped.push_back(at);
    if (!opens && at + 1 < end && b[at + 1] == '"') at++;  // the pair's second stays
  }
  return dropped;
}

// Lines that start and end anywhere in a word, over runs of quotes of
// every length and parity, commas and quotes at word boundaries and runs
// that go on across them; the mask parts outside the line stay as they
// were, and those it touches have no bit outside it.
TEST(MarkDroppedQuotesTest, AgreesWithAByteAtATimeModel) {
  std::mt19937 rng(55);
  std::vector<unsigned char> b(kReadBufferSize);
  uint64_t commas[kMaskWords], quotes[kMaskWords];
  for (int i = 0; i < 20000; i++) {
    if (i % 100 == 0) {  // a new buffer for the next 100 lines
      const int kind = i / 100 % 3;
      const char *alphabet = kind == 0 ? "\",x" : kind == 1 ? "\"\"\",x" : "\"xxxxx,";
      const size_t letters = strlen(alphabet);
      for (unsigned char &c : b) c = alphabet[rng() % letters];
      std::fill(std::begin(commas), std::end(commas), 0);
      std::fill(std::begin(quotes), std::end(quotes), 0);
      for (uint32_t at = 0; at < kReadBufferSize; at++) {
        commas[at >> 6] |= static_cast<uint64_t>(b[at] == ',') << (at & 63);
        quotes[at >> 6] |= static_cast<uint64_t>(b[at] == '"') << (at & 63);
      }
    }
    const uint32_t start = rng() % kReadBufferSize;
    const uint32_t end = start + 1 + rng() % (i % 2 ? 300 : kReadBufferSize - start);
    if (end > kReadBufferSize) continue;
    uint64_t dropped[kMaskWords];
    std::fill(std::begin(dropped), std::end(dropped), 0x5EEDull);
    const uint32_t first = MarkDroppedQuotes(commas, quotes, start, end, dropped);
    const std::vector<uint32_t> want = DroppedQuotesOneByOne(b, start, end);
    const uint32_t first_part = start / kMaskPartBits, last_part = (end - 1) / kMaskPartBits;
    std::vector<uint32_t> got;
    for (uint32_t j = first_part; j <= last_part; j++)
      for (uint32_t i = 0; i < kMaskPartBits; i++)
        if (MaskPartOf(dropped, j) >> i & 1) got.push_back(kMaskPartBits * j + i);
    ASSERT_EQ(got, want) << start << " " << end;
    ASSERT_EQ(first, want.empty() ? end : want[0]) << start << " " << end;
    uint64_t untouched[kMaskWords];
    std::fill(std::begin(untouched), std::end(untouched), 0x5EEDull);
    for (uint32_t j = 0; j < kMaskWords * 64 / kMaskPartBits; j++) {
      if (j < first_part || j > last_part) {
        ASSERT_EQ(MaskPartOf(dropped, j), MaskPartOf(untouched, j)) << "part " << j;
      }
    }
  }
}

// A cursor opened on this processor takes the fastest path it runs: on
// x86 AVX2 before SSSE3 before SSE2, NEON on ARM64, words where there is
// nothing else.
TEST(MaskPathChoiceTest, TheFastestPathThatRuns) {
  const MaskPath fastest_first[] = {kAvx2Path, kSsse3Path, kSse2Path,
                                    kNeonPath, kWordPath};
  MaskPath want = kWordPath;
  for (MaskPath path : fastest_first)
    if (MaskPathRuns(path)) {
      want = path;
      break;
    }
  EXPECT_EQ(std::string(MaskPathName(ChosenMaskPath())), MaskPathName(want));
}

// The offset of the first bit of one mask in a span, and whether the
// other has a bit before it, over sparse, dense and empty words, spans
// that start and end anywhere in a word, bits past the span's end set.
TEST(NextSetBitNotingTest, AgreesWithALoop) {
  std::mt19937 rng(9);
  uint64_t masks[kMaskWords], others[kMaskWords];
  auto random_word = [&rng] {
    const uint64_t r = (static_cast<uint64_t>(rng()) << 32) | rng();
    return rng() % 3 == 0 ? 0 : rng() % 2 ? r : r & (r >> 7) & (r >> 13) & (r >> 19);
  };
  auto bit = [](const uint64_t *m, uint32_t at) { return m[at >> 6] >> (at & 63) & 1; };
  for (int i = 0; i < 20000; i++) {
    for (uint64_t &w : masks) w = random_word();
    for (uint64_t &w : others) w = random_word();
    uint32_t to = rng() % (kReadBufferSize + 1);
    uint32_t from = rng() % 4 == 0 ? to : to ? rng() % (to + 1) : 0;
    uint32_t want = from;
    bool want_any = false;
    for (; want < to && !bit(masks, want); want++) want_any |= bit(others, want) != 0;
    bool any = false;
    ASSERT_EQ(NextSetBitNoting(masks, others, from, to, &any), want) << from << " " << to;
    ASSERT_EQ(any, want_any) << from << " " << to;
    any = true;  // left as it was when others has no bit before
    NextSetBitNoting(masks, others, from, to, &any);
    ASSERT_TRUE(any);
  }
}

// dBase values of random widths and contents come out as a plain
// trailing-space trim of their field, across read boundaries.
TEST(DbfTrimDifferentialTest, ValuesAreTheFieldLessItsTrailingSpaces) {
  inprocess::Host::Get().Reset();
  auto plugin = LoadPlugin("dbfcursor");
  int t = 0;
  for (const differential::TrimTable &table : differential::RandomTrimTables()) {
    std::string path = WriteTempFile("trim.dbf", table.bytes);
    EXPECT_EQ(ReadAll(*plugin, path), table.rows) << "table " << t++;
  }
}

}  // namespace
