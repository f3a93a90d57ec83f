// Host threads at once: cursors of both plug-ins opened and scanned from
// several threads together, each yielding exactly its own file's rows and
// column names. Each round loads fresh copies of the plug-ins, whose host
// entries are then unbound, so the threads race to bind them (and to make
// the plug-ins' other one-time choices) on first use. Built with
// ThreadSanitizer as well (VRIX_TSAN), which reports any such race.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "test_support.h"

using inprocess::Host;
using testsupport::Rows;

namespace {

constexpr int kThreads = 8;

// What one thread reads: a file and the names and rows it must give.
struct Job {
  inprocess::Plugin *plugin = nullptr;
  std::string path;
  std::vector<std::string> names;
  Rows rows;
};

// A table whose values name its thread and row, crossing several reads.
Job TableJob(int thread) {
  testsupport::DbfTable t;
  Job job;
  job.names = {"T" + std::to_string(thread), "ROW"};
  t.fields = {{job.names[0], 4}, {"ROW", 6}};
  for (int k = 0; k < 900; k++) {
    job.rows.push_back({std::to_string(thread), std::to_string(k)});
    t.Add(job.rows.back());
  }
  job.path = testsupport::WriteTempFile("threads-" + std::to_string(thread) + ".dbf",
                                        t.Bytes());
  return job;
}

// A CSV file of the same kind, with quoted fields; a CSV cursor names no
// columns.
Job CsvJob(int thread) {
  Job job;
  std::string t = std::to_string(thread), bytes;
  for (int k = 0; k < 1200; k++) {
    std::string r = std::to_string(k);
    bytes += t + ",\"" + r + "\",\"q\"\"" + t + "\"\n";
    job.rows.push_back({t, r, "q\"" + t});
  }
  job.names = {"<null>", "<null>", "<null>"};  // as ColumnNames gives none
  job.path = testsupport::WriteTempFile("threads-" + std::to_string(thread) + ".csv", bytes);
  return job;
}

// Reads a job's file through its plug-in: the column names, then the rows.
void Read(const Job &job, std::vector<std::string> *names, Rows *rows) {
  auto cursor = job.plugin->OpenCursor(job.path);
  if (!cursor) return;
  *names = testsupport::ColumnNames(*cursor);
  while (cursor->Next()) rows->push_back(cursor->Row());
}

TEST(ThreadsTest, CursorsOpenedAndScannedAtOnceYieldTheirOwnRows) {
#if defined(VRIX_UNDER_QEMU)
  GTEST_SKIP() << "under qemu-user a dynamically linked program's threads do not start "
                  "(pthread_create spins)";
#endif
  std::vector<Job> jobs;
  for (int t = 0; t < kThreads; t++) jobs.push_back(t % 2 ? CsvJob(t) : TableJob(t));
  for (int round = 0; round < 4; round++) {
    Host::Get().Reset();
    auto dbf = testsupport::LoadPlugin("dbfcursor");
    auto csv = testsupport::LoadPlugin("csvcursor");
    ASSERT_TRUE(dbf && csv);
    for (int t = 0; t < kThreads; t++) jobs[t].plugin = t % 2 ? csv.get() : dbf.get();
    const size_t strings = Host::Get().LiveStrings();
    std::promise<void> start;
    std::shared_future<void> go = start.get_future().share();
    std::vector<std::vector<std::string>> names(kThreads);
    std::vector<Rows> rows(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
      threads.emplace_back([&, t] {
        go.wait();  // all start together, to meet on the first binding
        Read(jobs[t], &names[t], &rows[t]);
      });
    start.set_value();
    for (std::thread &thread : threads) thread.join();
    for (int t = 0; t < kThreads; t++) {
      EXPECT_EQ(names[t], jobs[t].names) << "round " << round << ", thread " << t;
      EXPECT_EQ(rows[t], jobs[t].rows) << "round " << round << ", thread " << t;
    }
    EXPECT_EQ(Host::Get().LiveStrings(), strings);
    EXPECT_EQ(Host::Get().LiveCursors(), 0u);
    EXPECT_TRUE(Host::Get().Errors().empty());
  }
}

}  // namespace
