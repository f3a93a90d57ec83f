// Damaged and hostile dBase files: each either refuses to open or yields
// rows made only of the file's own bytes and then ends, the same every
// time, and leaves no file, host string or cursor object behind.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "checks/dbf_checks.h"
#include "input/file_access.h"
#include "holdings.h"
#include "test_support.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using inprocess::Host;
using testsupport::CurrentHoldings;
using testsupport::DbfField;
using testsupport::DbfTable;
using testsupport::Holdings;
using testsupport::Rows;

namespace {

// The table most cases damage: header length 129, record length 22.
DbfTable People() {
  DbfTable t;
  t.fields = {{"NAME", 10}, {"AGE", 3, 'N'}, {"CITY", 8}};
  t.Add({"Ada", " 36", "London"});
  t.Add({"Bob", "  7", "Paris"}, true);
  t.Add({"", "101", "Rome"});
  return t;
}

const std::vector<std::string> kPeopleNames = {"NAME", "AGE", "CITY"};
const Rows kPeopleRows = {{"Ada", " 36", "London"}, {"", "101", "Rome"}};

// The bytes with the header's length numbers overwritten.
std::string WithHeader(std::string bytes, int header_length,
                       int record_length) {
  auto put = [&bytes](size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  if (header_length >= 0) put(8, header_length);
  if (record_length >= 0) put(10, record_length);
  return bytes;
}

// The live records found from file offset first on, every record_length
// bytes, cut into fields of the widths and trimmed of trailing spaces.
Rows RecordsAt(const std::string &file, size_t first, size_t record_length,
               const std::vector<size_t> &widths) {
  Rows rows;
  for (size_t r = first; r + record_length <= file.size(); r += record_length) {
    if (file[r] == '*') continue;
    std::vector<std::string> row;
    size_t offset = r + 1;
    for (size_t w : widths) {
      std::string v = file.substr(offset, w);
      v.erase(v.find_last_not_of(' ') + 1);
      row.push_back(v);
      offset += w;
    }
    rows.push_back(row);
  }
  return rows;
}

// A table of n one-byte columns named C000.., each record "x" or "y" bytes.
DbfTable Wide(int n) {
  DbfTable t;
  for (int i = 0; i < n; i++) {
    char name[8];
    snprintf(name, sizeof name, "C%03d", i);
    t.fields.push_back({name, 1});
  }
  t.Add(std::vector<std::string>(n, "x"));
  t.Add(std::vector<std::string>(n, "y"));
  return t;
}

struct Damage {
  std::string name;
  std::string bytes;
  bool opens;
  std::vector<std::string> names;  // when it opens
  Rows rows;
};

void PrintTo(const Damage &d, std::ostream *out) { *out << d.name; }

std::vector<Damage> Cases() {
  const std::string people = People().Bytes();  // 196 bytes
  std::vector<Damage> cases = {
      {"Empty", "", false, {}, {}},
      {"OneByte", "\x03", false, {}, {}},
      {"ThirtyOneBytes", people.substr(0, 31), false, {}, {}},
      {"CutInsideDescriptors", people.substr(0, 80), false, {}, {}},
      {"RecordLength0", WithHeader(people, -1, 0), false, {}, {}},
      {"RecordLengthNegative", WithHeader(people, -1, 0x8000), false, {}, {}},
      {"RecordLength8001", WithHeader(people, -1, 8001), false, {}, {}},
      {"RecordLength65535", WithHeader(people, -1, 0xFFFF), false, {}, {}},
      {"FieldsPastRecordLength", WithHeader(people, -1, 21), false, {}, {}},
      {"HeaderLength0", WithHeader(people, 0, -1), false, {}, {}},
      {"HeaderLength31", WithHeader(people, 31, -1), false, {}, {}},
      {"HeaderLengthNegative", WithHeader(people, 0x8000, -1), false, {}, {}},
      // The catalogue ends where the header length says the records start;
      // the rows are the bytes from there on, descriptors or not.
      {"HeaderLengthInsideFirstDescriptor", WithHeader(people, 40, -1), true,
       {}, RecordsAt(people, 40, 22, {})},
      {"HeaderLengthInsideThirdDescriptor", WithHeader(people, 100, -1), true,
       {"NAME", "AGE"}, RecordsAt(people, 100, 22, {10, 3})},
      {"HeaderLengthBeyondFile", WithHeader(people, 5000, -1), true,
       kPeopleNames, {}},
      {"CutInsideLastRecord", people.substr(0, people.size() - 6), true,
       kPeopleNames, {{"Ada", " 36", "London"}}},
      {"CutAfterHeader", people.substr(0, 129), true, kPeopleNames, {}},
      // Zero bytes where the descriptors belong: three nameless columns of
      // width 0 before the header length.
      {"ZerosForDescriptors", people.substr(0, 32) + std::string(97, '\0'),
       true, {"", "", ""}, {}},
  };

  DbfTable no_end = People();
  no_end.terminator = false;  // the byte at 128 is then a zero
  cases.push_back({"NoTerminator", no_end.Bytes(), true, kPeopleNames,
                   kPeopleRows});
  std::string lf_end = people;
  lf_end[128] = 0x0A;
  cases.push_back({"TerminatorIsLineFeed", lf_end, true, kPeopleNames,
                   kPeopleRows});

  DbfTable beyond = People();
  beyond.header_length = 9000;  // padded with zeros to 9000
  cases.push_back({"HeaderLengthBeyond8192", beyond.Bytes(), true,
                   kPeopleNames, kPeopleRows});

  DbfTable zero;
  zero.fields = {{"A", 3}, {"EMPTY", 0}, {"B", 2}};
  zero.records = {" abcde", "*fghij", " kl mn"};
  cases.push_back({"Width0", zero.Bytes(), true, {"A", "EMPTY", "B"},
                   {{"abc", "", "de"}, {"kl", "", "mn"}}});

  DbfTable eleven;
  eleven.fields = {{"ELEVENBYTES", 4}, {"NAMELONGER_THAN11", 2}};
  eleven.records = {" abcdef"};
  cases.push_back({"NameWithoutZeroByte", eleven.Bytes(), true,
                   {"ELEVENBYTES", "NAMELONGER_"}, {{"abcd", "ef"}}});

  std::vector<std::string> names254, names255;
  for (int i = 0; i < 255; i++) {
    char name[8];
    snprintf(name, sizeof name, "C%03d", i);
    (i < 254 ? names254 : names255).push_back(name);
  }
  names255.insert(names255.begin(), names254.begin(), names254.end());
  Rows rows254 = {std::vector<std::string>(254, "x"),
                  std::vector<std::string>(254, "y")};
  Rows rows255 = {std::vector<std::string>(255, "x"),
                  std::vector<std::string>(255, "y")};
  cases.push_back({"Descriptors254", Wide(254).Bytes(), true, names254,
                   rows254});
  // 255 descriptors fill the first read exactly; the terminator, if any,
  // lies beyond it and the records start past 8192.
  cases.push_back({"Descriptors255Terminated", Wide(255).Bytes(), true,
                   names255, rows255});
  DbfTable w255 = Wide(255);
  w255.terminator = false;
  w255.header_length = 8192;
  cases.push_back({"Descriptors255HeaderLength8192", w255.Bytes(), true,
                   names255, rows255});
  // A catalogue that runs on past the first read is refused.
  cases.push_back({"Descriptors256", Wide(256).Bytes(), false, {}, {}});
  DbfTable w300 = Wide(300);
  w300.terminator = false;
  cases.push_back({"NoTerminatorPastFirstRead", w300.Bytes(), false, {}, {}});
  return cases;
}

class DbfFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Get().Reset();
    plugin_ = testsupport::LoadPlugin("dbfcursor");
    ASSERT_TRUE(plugin_);
  }
  std::unique_ptr<inprocess::Plugin> plugin_;
};

class DbfDamageTest : public DbfFixture,
                      public ::testing::WithParamInterface<Damage> {};

TEST_P(DbfDamageTest, RefusesOrYieldsTheFilesOwnRows) {
  const Damage &d = GetParam();
  std::string path = testsupport::WriteTempFile("damage-" + d.name + ".dbf",
                                                d.bytes);
  const Holdings before = CurrentHoldings();
  for (int attempt = 0; attempt < 2; attempt++) {  // the same every time
    auto cursor = plugin_->OpenCursor(path);
    ASSERT_EQ(cursor != nullptr, d.opens);
    if (!cursor) continue;
    EXPECT_EQ(testsupport::ColumnNames(*cursor), d.names);
    Rows rows;
    while (cursor->Next()) {
      for (int32_t i = 0; i < cursor->ColumnCount(); i++) {
        inprocess::Value v = cursor->ColumnValue(i);
        EXPECT_NE(v.bytes, nullptr) << "column " << i;  // width 0 too
        EXPECT_EQ(v.type, ColumnTypeText);
      }
      rows.push_back(cursor->Row());
    }
    EXPECT_EQ(rows, d.rows);
    EXPECT_FALSE(cursor->Next());
  }
  EXPECT_EQ(CurrentHoldings(), before);
  EXPECT_TRUE(Host::Get().Errors().empty());
}

// cursorcat's header check gives a reason exactly for the tables the
// reader refuses, and for the one that opens, the bytes its rows leave over.
TEST_P(DbfDamageTest, CursorcatGivesAReasonExactlyWhenTheReaderRefuses) {
  const Damage &d = GetParam();
  const std::string first = d.bytes.substr(0, cursorcat::kFirstReadSize);
  std::string why = cursorcat::DbfRefusal(
      reinterpret_cast<const unsigned char *>(first.data()), first.size());
  EXPECT_EQ(why.empty(), d.opens) << why;
}

INSTANTIATE_TEST_SUITE_P(Files, DbfDamageTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

// Paths that open but cannot be read, or cannot be opened at all.
using DbfUnreadableTest = DbfFixture;

TEST_F(DbfUnreadableTest, DirectoryIsNull) {
  const Holdings before = CurrentHoldings();
  EXPECT_EQ(plugin_->Open(testsupport::TempDir()), nullptr);
  EXPECT_EQ(CurrentHoldings(), before);
}

TEST_F(DbfUnreadableTest, MissingFileIsNull) {
  const Holdings before = CurrentHoldings();
  EXPECT_EQ(plugin_->Open(testsupport::TempDir() + "/no-such-table.dbf"),
            nullptr);
  EXPECT_EQ(CurrentHoldings(), before);
}

#if defined(__linux__)
// /proc/self/mem opens, and its first read fails: a read error, not an end.
TEST_F(DbfUnreadableTest, FirstReadFailingIsNull) {
  const Holdings before = CurrentHoldings();
  EXPECT_EQ(plugin_->Open("/proc/self/mem"), nullptr);
  EXPECT_EQ(CurrentHoldings(), before);
}

// A device that never ends: its header of zeros is refused.
TEST_F(DbfUnreadableTest, EndlessZerosAreNull) {
  const Holdings before = CurrentHoldings();
  EXPECT_EQ(plugin_->Open("/dev/zero"), nullptr);
  EXPECT_EQ(CurrentHoldings(), before);
}

// A FIFO no program writes to: the open does not wait for a writer; the
// FIFO reads as an empty file, which is no table.
TEST_F(DbfUnreadableTest, FifoWithoutWriterIsNull) {
  std::string path = testsupport::TempDir() + "/fifo.dbf";
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const Holdings before = CurrentHoldings();
  EXPECT_EQ(plugin_->Open(path), nullptr);
  EXPECT_EQ(CurrentHoldings(), before);
  unlink(path.c_str());
}
#endif

#if !defined(_WIN32)
// Runs this test again as the user nobody, from copies of this program and
// the dBase plug-in in a fresh folder under the temporary folder: nobody
// may not reach the build folder (a clone inside a private folder, or a
// path through root's home). The run's temporary folder is one of
// nobody's own inside that folder, since nobody may not write the one this
// process was given. The exit code of the run; 77 when nobody cannot reach
// the copies either. *command gets what was run.
int RunAsNobody(std::string *command) {
  namespace fs = std::filesystem;
  const fs::perms readable = fs::perms::owner_all | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec;
  fs::path stage = fs::temp_directory_path() /
                   ("vrix-as-nobody-" + std::to_string(getpid()));
  fs::remove_all(stage);
  fs::create_directory(stage);
  fs::permissions(stage, readable);
  for (const std::string &name : {std::string("plugin_tests"), inprocess::PluginFileName("dbfcursor")}) {
    fs::copy_file(fs::path(inprocess::ExecutableDir()) / name, stage / name);
    fs::permissions(stage / name, readable);
  }
  const fs::path own_temp = stage / "tmp";
  fs::create_directory(own_temp);
  if (chown(own_temp.c_str(), 65534, 65534) != 0) {
    *command = "chown 65534:65534 " + own_temp.string();
    fs::remove_all(stage);
    return -1;
  }
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  // From / and only once nobody can run the copy: 77 says it cannot.
  *command = std::string("setpriv --reuid=65534 --regid=65534 --clear-groups sh -c "
                         "'cd / && [ -x \"$2\" ] || exit 77; TMPDIR=$1; shift; export TMPDIR; "
                         "exec " VRIX_CURSORCAT_EMULATOR "\"$@\"' sh \"") +
             own_temp.string() + "\" \"" + (stage / "plugin_tests").string() + "\" --gtest_filter=" +
             test->test_suite_name() + "." + test->name() + " >/dev/null";
  int status = system(command->c_str());
  fs::remove_all(stage);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Root reads every file: as root, the test runs again as the user nobody.
TEST_F(DbfUnreadableTest, FileWithoutReadPermissionIsNull) {
  if (geteuid() == 0) {
    if (system("command -v setpriv >/dev/null") != 0)
      GTEST_SKIP() << "root reads every file, and there is no setpriv to run as nobody";
    std::string command;
    int code = RunAsNobody(&command);
    if (code == 77)
      GTEST_SKIP() << "root reads every file, and the user nobody cannot reach the temporary folder "
                   << std::filesystem::temp_directory_path().string();
    EXPECT_EQ(code, 0) << command;
    return;
  }
  std::string path = testsupport::WriteTempFile("unreadable.dbf",
                                                People().Bytes());
  ASSERT_EQ(chmod(path.c_str(), 0), 0) << path;
  const Holdings before = CurrentHoldings();
  EXPECT_EQ(plugin_->Open(path), nullptr);
  EXPECT_EQ(CurrentHoldings(), before);
}
#endif

// Random bytes, and a good header over random bytes: whatever the outcome,
// it is the same on every open, values stay within their columns, and the
// open leaves nothing behind.
using DbfRandomTest = DbfFixture;

TEST_F(DbfRandomTest, RandomBytesGiveTheSameOutcomeEveryTime) {
  std::mt19937 random(20261222);
  const std::string header = People().Bytes().substr(0, 129);
  for (int i = 0; i < 200; i++) {
    std::string bytes(random() % 12000, '\0');
    for (char &c : bytes) c = static_cast<char>(random());
    if (i % 2) bytes.replace(0, std::min(bytes.size(), header.size()), header);
    std::string path = testsupport::WriteTempFile("random.dbf", bytes);
    const Holdings before = CurrentHoldings();
    bool opened[2];
    Rows rows[2];
    for (int k = 0; k < 2; k++) rows[k] = testsupport::ReadAll(*plugin_, path, &opened[k]);
    EXPECT_EQ(opened[0], opened[1]) << i;
    EXPECT_EQ(rows[0], rows[1]) << i;
    for (const auto &row : rows[0])
      for (const auto &v : row) EXPECT_LE(v.size(), 255u);
    ASSERT_EQ(CurrentHoldings(), before) << i;
  }
}

}  // namespace
