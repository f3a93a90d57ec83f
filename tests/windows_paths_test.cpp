// Opening files by the paths a program hands the host on Windows: every
// spelling of a path that names the file opens it, and paths that cannot be
// opened (no such drive, a name Windows forbids, a directory, a file
// another program holds without sharing) give null and hold nothing. Only
// the Windows build has these: the spellings mean nothing to POSIX.
#if defined(_WIN32)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"

using inprocess::Host;
using testsupport::Rows;

namespace {

struct PluginFile {
  const char *plugin;
  const char *file;
  std::string bytes;
  Rows rows;
};

// Names a case by its plug-in in test listings.
void PrintTo(const PluginFile &f, std::ostream *os) { *os << f.plugin; }

// A two-row table to open by many names.
testsupport::DbfTable Table() {
  testsupport::DbfTable t;
  t.fields = {{"NAME", 5}};
  t.Add({"alpha"}).Add({"beta"});
  return t;
}

const PluginFile kPluginFiles[] = {
    {"dbfcursor", "paths.dbf", Table().Bytes(), {{"alpha"}, {"beta"}}},
    {"csvcursor", "paths.csv", "alpha\r\nbeta\r\n", {{"alpha"}, {"beta"}}},
};

// True when nobody holds the file: it can be opened without sharing.
bool NobodyHolds(const std::string &path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// s with every from made to.
std::string Replace(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

// s with change (tolower or toupper) applied to each byte.
std::string Cased(std::string s, int (*change)(int)) {
  for (char &c : s) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return s;
}

class WindowsPathTest : public ::testing::TestWithParam<PluginFile> {
 protected:
  void SetUp() override {
    Host::Get().Reset();
    plugin_ = testsupport::LoadPlugin(GetParam().plugin);
    ASSERT_TRUE(plugin_);
    dir_ = testsupport::TempDir();
    path_ = testsupport::WriteTempFile(GetParam().file, GetParam().bytes);
  }
  void TearDown() override { EXPECT_EQ(Host::Get().LiveCursors(), 0u); }

  std::unique_ptr<inprocess::Plugin> plugin_;
  std::string dir_, path_;  // temporary folder and file, with backslashes
};

TEST_P(WindowsPathTest, EverySpellingOfThePathOpensTheFile) {
  ASSERT_NE(path_.find('\\'), std::string::npos) << path_;
  const std::string name = GetParam().file;
  const std::pair<const char *, std::string> spellings[] = {
      {"as Windows gives it", path_},
      {"with forward slashes", Replace(path_, '\\', '/')},
      {"in lower case", Cased(path_, tolower)},
      {"in upper case", Cased(path_, toupper)},
      {"with a . folder", dir_ + "\\.\\" + name},
      {"with a .. folder", dir_ + "\\no-such-folder\\..\\" + name},
      {"with a doubled separator", dir_ + "\\\\" + name},
  };
  for (const auto &[what, path] : spellings) {
    bool opened = false;
    EXPECT_EQ(testsupport::ReadAll(*plugin_, path, &opened), GetParam().rows) << what;
    EXPECT_TRUE(opened) << what << ": " << path;
  }
  EXPECT_TRUE(NobodyHolds(path_));
}

TEST_P(WindowsPathTest, PathsThatCannotBeOpenedGiveNull) {
  size_t strings = Host::Get().LiveStrings();
  const std::pair<const char *, std::string> paths[] = {
      {"no such drive", "Q:\\no-such-folder\\" + std::string(GetParam().file)},
      {"no such file", dir_ + "\\no-such-file"},
      {"a name Windows forbids", dir_ + "\\bad<name>.dbf"},
      {"the file as a folder", path_ + "\\inner"},
      {"a directory", dir_ + "\\"},
      {"longer than MAX_PATH", dir_ + "\\" + std::string(MAX_PATH, 'x')},
  };
  for (const auto &[what, path] : paths)
    EXPECT_FALSE(plugin_->Open(path)) << what << ": " << path;
  EXPECT_EQ(Host::Get().LiveStrings(), strings);
  EXPECT_TRUE(NobodyHolds(path_));
}

TEST_P(WindowsPathTest, ACursorHoldsItsFileUntilClosed) {
  auto cursor = plugin_->OpenCursor(path_);
  ASSERT_TRUE(cursor);
  EXPECT_FALSE(NobodyHolds(path_));
  while (cursor->Next()) {
  }
  EXPECT_FALSE(NobodyHolds(path_));
  cursor->Close();
  EXPECT_TRUE(NobodyHolds(path_));
}

TEST_P(WindowsPathTest, AFileHeldWithoutSharingGivesNullUntilReleased) {
  HANDLE h = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(plugin_->Open(path_));
  CloseHandle(h);
  EXPECT_EQ(testsupport::ReadAll(*plugin_, path_), GetParam().rows);
}

TEST_P(WindowsPathTest, AFileAnotherProgramWritesStillOpens) {
  HANDLE h = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(testsupport::ReadAll(*plugin_, path_), GetParam().rows);
  CloseHandle(h);
}

INSTANTIATE_TEST_SUITE_P(Plugins, WindowsPathTest, ::testing::ValuesIn(kPluginFiles),
                         [](const auto &info) { return std::string(info.param.plugin); });

}  // namespace
#endif
