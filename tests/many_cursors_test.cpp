// Many cursors at once: hundreds open together over different files of
// both kinds, stepped out of phase so their reads interleave, each yielding
// exactly its own rows; and tens of thousands of opens and closes, good and
// failed, leaving open files, host strings, cursor objects and the heap
// where they started.
#include <gtest/gtest.h>

#include <chrono>

#include "holdings.h"
#include "test_support.h"

using inprocess::Host;
using testsupport::CurrentHoldings;
using testsupport::Holdings;
using testsupport::Rows;

namespace {

// A table whose every value names its file and row, large enough that its
// records cross several 8192-byte reads; every eleventh record is deleted.
Rows WriteTable(int file, std::string *path) {
  testsupport::DbfTable t;
  t.fields = {{"FILE", 5}, {"ROW", 6}, {"TEXT", 29}};
  Rows expected;
  const int records = 150 + file * 37 % 300;
  for (int k = 0; k < records; k++) {
    std::vector<std::string> row = {std::to_string(file), std::to_string(k),
                                    "dbf " + std::to_string(file * 1000 + k)};
    bool deleted = (file + k) % 11 == 0;
    t.Add(row, deleted);
    if (!deleted) expected.push_back(row);
  }
  *path = testsupport::WriteTempFile("many-" + std::to_string(file) + ".dbf",
                                     t.Bytes());
  return expected;
}

// A CSV file of the same kind, with mixed line ends and quoted fields.
Rows WriteCsv(int file, std::string *path) {
  static const char *const kEnds[] = {"\n", "\r\n", "\r"};
  Rows expected;
  std::string bytes;
  const int lines = 200 + file * 53 % 400;
  for (int k = 0; k < lines; k++) {
    std::string f = std::to_string(file), r = std::to_string(k);
    bytes += f + ",\"" + r + "\",\"q\"\"" + f + "\"" + kEnds[k % 3];
    expected.push_back({f, r, "q\"" + f});
  }
  *path = testsupport::WriteTempFile("many-" + std::to_string(file) + ".csv",
                                     bytes);
  return expected;
}

class ManyCursorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Get().Reset();
    dbf_ = testsupport::LoadPlugin("dbfcursor");
    csv_ = testsupport::LoadPlugin("csvcursor");
    ASSERT_TRUE(dbf_ && csv_);
  }
  std::unique_ptr<inprocess::Plugin> dbf_, csv_;
};

TEST_F(ManyCursorsTest, HundredsOpenTogetherEachYieldItsOwnRows) {
  constexpr int kFiles = 300;
  struct Open {
    std::unique_ptr<inprocess::Cursor> cursor;
    Rows expected;
    size_t next = 0;
  };
  std::vector<Open> open(kFiles);
  std::vector<std::string> paths(kFiles);
  for (int i = 0; i < kFiles; i++)
    open[i].expected = i % 2 ? WriteCsv(i, &paths[i]) : WriteTable(i, &paths[i]);

  const Holdings before = CurrentHoldings();
  for (int i = 0; i < kFiles; i++) {
    open[i].cursor = (i % 2 ? csv_ : dbf_)->OpenCursor(paths[i]);
    ASSERT_TRUE(open[i].cursor) << paths[i];
  }
  if (before.open_files >= 0) {
    EXPECT_EQ(testsupport::OpenFileCount(), before.open_files + kFiles);
  }
  EXPECT_EQ(Host::Get().LiveCursors(), before.cursors + kFiles);

  // Each round steps every open cursor by 1 to 5 rows, differently per
  // cursor and round, so refills of different files alternate.
  for (int round = 0, left = kFiles; left > 0; round++) {
    for (int i = 0; i < kFiles; i++) {
      Open &o = open[i];
      for (int step = (i * 7 + round) % 5; o.cursor && step >= 0; step--) {
        if (!o.cursor->Next()) {
          EXPECT_EQ(o.next, o.expected.size()) << paths[i];
          o.cursor.reset();
          left--;
          break;
        }
        ASSERT_LT(o.next, o.expected.size()) << paths[i];
        ASSERT_EQ(o.cursor->Row(), o.expected[o.next]) << paths[i] << " row " << o.next;
        o.next++;
      }
    }
  }
  EXPECT_EQ(CurrentHoldings(), before);
}

// Opens, reads a row from and closes a mix of good and damaged files of
// both kinds, tens of thousands of times.
TEST_F(ManyCursorsTest, TensOfThousandsOfOpensLeaveNothingBehind) {
  testsupport::DbfTable table;
  table.fields = {{"NAME", 8}};
  table.Add({"first"}).Add({"second"});
  testsupport::DbfTable too_long = table;
  too_long.record_length = 8001;
  struct Target {
    inprocess::Plugin *plugin;
    std::string path;
    bool opens;
  };
  const std::vector<Target> targets = {
      {dbf_.get(), testsupport::WriteTempFile("churn.dbf", table.Bytes()), true},
      {csv_.get(), testsupport::WriteTempFile("churn.csv", "a,b\nc,d\n"), true},
      {dbf_.get(), testsupport::WriteTempFile("churn-bad.dbf", too_long.Bytes()), false},
      {dbf_.get(), testsupport::WriteTempFile("churn-short.dbf", "\x03\x7a"), false},
      {csv_.get(), testsupport::TempDir(), false},
      {dbf_.get(), testsupport::TempDir() + "/missing.dbf", false},
  };
  auto cycle = [&targets](int count) {
    for (int i = 0; i < count; i++) {
      const Target &t = targets[i % targets.size()];
      auto cursor = t.plugin->OpenCursor(t.path);
      ASSERT_EQ(cursor != nullptr, t.opens) << t.path;
      if (cursor) {
        ASSERT_TRUE(cursor->Next());
        ASSERT_FALSE(cursor->Row().empty());
      }
    }
  };
  cycle(600);  // binds the host entries and settles the host's own tables
  const Holdings before = CurrentHoldings();
  const size_t heap = testsupport::HeapInUse();
  cycle(30000);
  EXPECT_EQ(CurrentHoldings(), before);
  // Freed blocks the allocator keeps cached count as in use, so the figure
  // moves by a few blocks; a block kept by even one open in ten would move
  // it by over 90 KB.
  const size_t after = testsupport::HeapInUse();
  EXPECT_LT(after > heap ? after - heap : heap - after, 64u * 1024);
  EXPECT_TRUE(Host::Get().Errors().empty());
}

}  // namespace
