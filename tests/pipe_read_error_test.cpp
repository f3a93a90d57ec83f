// A read that fails on Windows' own file layer: a pipe whose writer has
// gone makes kernel32's _lread fail (a broken pipe), which each plug-in
// takes as any failed read: the rows end at the last whole line or record,
// and the bytes after it are no row. (On Linux cursorcat's tests make the
// system's reads fail with a preloaded library, read_fault/.)
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <thread>

#include "test_support.h"

using testsupport::Rows;

namespace {

// Serves bytes to the first program that opens a new named pipe, then
// closes it, so the reader's next read fails.
class OneShotPipe {
 public:
  explicit OneShotPipe(const std::string &bytes) {
    static int made = 0;
    name_ = "\\\\.\\pipe\\vrix-tests-" + std::to_string(GetCurrentProcessId()) +
            "-" + std::to_string(made++);
    pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND,
                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16, 1 << 16, 0, nullptr);
    writer_ = std::thread([this, bytes] {
      if (ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
        DWORD wrote = 0;
        WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
        FlushFileBuffers(pipe_);  // until the reader has all of it
      }
      CloseHandle(pipe_);
    });
  }
  // A reader of its own lets a writer still waiting for one go on.
  ~OneShotPipe() {
    HANDLE reader = CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    writer_.join();
  }
  const std::string &name() const { return name_; }
  bool made() const { return pipe_ != INVALID_HANDLE_VALUE; }

 private:
  std::string name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread writer_;
};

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
    OneShotPipe pipe(c.bytes);
    ASSERT_TRUE(pipe.made()) << c.what;
    bool opened = false;
    EXPECT_EQ(testsupport::ReadAll(*plugin, pipe.name(), &opened), c.rows) << c.what;
    EXPECT_TRUE(opened) << c.what;
  }
}

}  // namespace
#endif
