// A read that fails on Windows' own file layer: a pipe whose writer has
// gone makes kernel32's _lread fail (a broken pipe), which each plug-in
// takes as any failed read: the rows end at the last whole line or record,
// and the bytes after it are no row. (On Linux cursorcat's tests make the
// system's reads fail with a preloaded library, read_fault/.)
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include "one_shot_pipe.h"
#include "test_support.h"

using testsupport::Rows;

namespace {

struct PipeCase {
  const char *what;
  const char *plugin;
  std::string bytes;
  Rows rows;
};

// A table of ten numbered 20-byte records.
std::string NumberedTable(int cut) {
  testsupport::DbfTable t;
  t.fields = {{"N", 19}};
  t.end_marker = false;
  for (int i = 0; i < 10; i++) t.Add({std::to_string(i)});
  std::string bytes = t.Bytes();
  return bytes.substr(0, bytes.size() - cut);
}

TEST(PipeReadErrorTest, ABrokenPipeEndsTheRowsAtTheLastWholeLineOrRecord) {
  Rows numbered;
  for (int i = 0; i < 9; i++) numbered.push_back({std::to_string(i)});
  const PipeCase cases[] = {
      {"a cut CSV line", "csvcursor", "a,b\nc,d\ncu", {{"a", "b"}, {"c", "d"}}},
      {"a CSV file ending in its line end", "csvcursor", "a,b\r\n", {{"a", "b"}}},
      {"a cut record", "dbfcursor", NumberedTable(7), numbered},
  };
  for (const PipeCase &c : cases) {
    auto plugin = testsupport::LoadPlugin(c.plugin);
    ASSERT_TRUE(plugin);
    testsupport::OneShotPipe pipe(c.bytes);
    ASSERT_TRUE(pipe.made()) << c.what;
    bool opened = false;
    EXPECT_EQ(testsupport::ReadAll(*plugin, pipe.name(), &opened), c.rows) << c.what;
    EXPECT_TRUE(opened) << c.what;
  }
}

}  // namespace
#endif
