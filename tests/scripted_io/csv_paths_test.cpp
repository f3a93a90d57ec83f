// The CSV scanner on each mask path against its plain model, over the
// differential files, with whole reads and with reads cut short.
#include <gtest/gtest.h>

#include "../differential_files.h"
#include "scripted_host.h"
#include "../mask_paths.h"

using differential::LabeledFile;
using maskpaths::MaskPathTest;
using testsupport::Rows;

namespace {

class CsvPathTest : public MaskPathTest {
 protected:
  // Checks that the cursor yields for each file what the model does.
  void ExpectSameRows(const std::vector<LabeledFile> &files) {
    for (const LabeledFile &f : files) {
      bool opened = false;
      Rows rows = scripted::ReadScripted("d.csv", f.bytes, {}, &opened);
      ASSERT_TRUE(opened) << f.label;
      ASSERT_TRUE(differential::SameAsModel(rows, f.bytes)) << f.label;
    }
  }
};

TEST_P(CsvPathTest, HandWorkedRows) {
  for (const differential::WorkedCase &c : differential::WorkedCases()) {
    bool opened = false;
    EXPECT_EQ(scripted::ReadScripted("w.csv", c.file, {}, &opened), c.rows)
        << c.name;
  }
}

TEST_P(CsvPathTest, LinesAcrossTheFirstReadAtEveryOffset) {
  ExpectSameRows(differential::LinesAcrossTheFirstRead());
}

TEST_P(CsvPathTest, LongLinesAndFieldCountsAtTheLimits) {
  ExpectSameRows(differential::LongLinesAndFieldCountsAtTheLimits());
}

TEST_P(CsvPathTest, SmallFilesOfEveryLength) {
  ExpectSameRows(differential::SmallFilesOfEveryLength());
}

TEST_P(CsvPathTest, QuoteRunsAcrossBlocks) {
  ExpectSameRows(differential::QuoteRunsAcrossBlocks());
}

TEST_P(CsvPathTest, RandomFiles) {
  ExpectSameRows(differential::RandomFiles());
}

// Reads of odd sizes leave partial 64-byte blocks at the fill count and
// compact by amounts that are no multiple of 64. Only how CR LF pairs fall
// across reads can change the rows, so the files here hold no CR.
TEST_P(CsvPathTest, ShortReadsGiveTheSameRows) {
  std::mt19937 rng(17);
  for (int i = 0; i < 40; i++) {
    std::string file;
    while (file.size() < 30000) {
      size_t length = rng() % 8 == 0 ? 2000 + rng() % 4000 : rng() % 200;
      file += differential::RandomText(&rng, length, "abc,,\"\" ") + "\n";
    }
    std::vector<int> reads;
    for (size_t n = 0; n < file.size(); n += reads.back())
      reads.push_back(1 + static_cast<int>(rng() % (i % 2 ? 100 : 3000)));
    bool opened = false;
    Rows rows = scripted::ReadScripted("s.csv", file, reads, &opened);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(differential::SameAsModel(rows, file)) << "file " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, CsvPathTest,
                         ::testing::ValuesIn(maskpaths::kPaths),
                         [](const auto &info) { return info.param.name; });

}  // namespace
