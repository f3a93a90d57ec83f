// The dBase cursor over reads that come short or fail.
#include <gtest/gtest.h>

#include "scripted_host.h"
#include "test_support.h"

using scripted::kFail;
using testsupport::DbfTable;
using testsupport::Rows;

namespace {

// A table of 1200 numbered 20-byte records: 24000 bytes of records.
DbfTable Numbered() {
  DbfTable t;
  t.fields = {{"N", 19}};
  for (int i = 0; i < 1200; i++) t.Add({std::to_string(i)});
  return t;
}

// Values come back without the padding Record adds, so row 7 is expected as "7" and not as 19
// characters.
Rows NumberedRows(int count) {
  Rows rows;
  for (int i = 0; i < count; i++) rows.push_back({std::to_string(i)});
  return rows;
}

struct ReadCase {
  const char *what;
  std::vector<int> reads;
  bool opens;
  size_t rows;
};

TEST(DbfScriptedReads, ShortReadsLoseNothingAndErrorsEndTheData) {
  std::string bytes = Numbered().Bytes();  // header 65 bytes
  // A read of 8192 bytes holds 8127 bytes of records: 406 whole ones and 7 bytes of the next.
  // Those 7 stay and leave the second read that much less room, so two reads give 16312 / 20 = 815
  // rows.
  const ReadCase cases[] = {
      {"whole reads", {}, true, 1200},
      {"the first read fails", {kFail}, false, 0},
      {"the first read is shorter than a header", {31}, false, 0},
      {"short reads throughout", {100, 7, 1, 1, 1, 20, 5000, 3, 19, 21}, true, 1200},
      {"a read error after the first read", {8192, kFail}, true, (8192 - 65) / 20},
      {"a read error later", {8192, 8192, kFail}, true, (2 * 8192 - 65 - 7) / 20},
  };
  for (const ReadCase &c : cases) {
    bool opened = false;
    Rows rows = scripted::ReadScripted("t.dbf", bytes, c.reads, &opened);
    EXPECT_EQ(opened, c.opens) << c.what;
    EXPECT_EQ(rows.size(), c.rows) << c.what;
    EXPECT_EQ(rows, NumberedRows(rows.size())) << c.what;
    // ReadScripted has destroyed its cursor by now, so a handle still open here was leaked.
    EXPECT_EQ(scripted::OpenHandles(), 0) << c.what;
  }
}

TEST(DbfScriptedReads, ReadErrorWhileSkippingToTheRecordsLeavesNoRows) {
  DbfTable t = Numbered();
  // Bytes fills the header up to 10000 with zeros, so the first read of 8192 ends 1808 bytes
  // before the first record and the failure falls in the skip.
  t.header_length = 10000;
  bool opened = false;
  EXPECT_EQ(scripted::ReadScripted("t.dbf", t.Bytes(), {8192, kFail}, &opened), Rows{});
  EXPECT_TRUE(opened);
  // Without the error the rows start at the header length.
  EXPECT_EQ(scripted::ReadScripted("t.dbf", t.Bytes(), {8192, 1000, 1}, &opened), NumberedRows(1200));
}

}  // namespace
