// What each plug-in registers from VRIXPluginMain, and how it binds host
// entries through the resolver.
#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"

using inprocess::Host;
using testsupport::DbfTable;
using testsupport::LoadPlugin;

namespace {

// What differs between the two plug-ins, so that one set of tests can run over both; the values
// are compared exactly with what the plug-in hands to the host.
struct PluginCase {
  const char *name;
  int32_t version;
  const char *declaration;
  // Whether slot 2 of the cursor record is filled. The tests also use it to tell the plug-ins
  // apart: true makes them write a DBF table, false a CSV file.
  bool has_column_name;
};

const PluginCase kPlugins[] = {
    {"dbfcursor", 4, "OpenDBFCursor(f As FolderItem) As DatabaseCursor", true},
    {"csvcursor", 3, "OpenCSVCursor(f As FolderItem) As DatabaseCursor", false},
};

// Names a case by its plug-in in test listings.
void PrintTo(const PluginCase &c, std::ostream *out) { *out << c.name; }

class RegistrationTest : public ::testing::TestWithParam<PluginCase> {
 protected:
  void SetUp() override { Host::Get().Reset(); }
};

// The words of a registered record, as the host reads them.
const uintptr_t *Words(const void *record) {
  // Reads a record as a run of pointer-sized words, so a field narrower than a pointer is compared
  // together with whatever fills the rest of its word.
  return static_cast<const uintptr_t *>(record);
}

TEST_P(RegistrationTest, RegistersVersionCursorAndMethodInOrder) {
  auto plugin = LoadPlugin(GetParam().name);
  ASSERT_TRUE(plugin);
  Host &host = Host::Get();
  // Loading already runs the plug-in's entry, so the registrations are there without a CallMain.
  EXPECT_EQ(host.registrations,
            (std::vector<std::string>{"version", "cursor", "method"}));
  ASSERT_EQ(host.versions, std::vector<int32_t>{GetParam().version});
  ASSERT_EQ(host.cursor_definitions.size(), 1u);
  ASSERT_EQ(host.method_definitions.size(), 1u);

  const uintptr_t *cursor = Words(host.cursor_definitions[0]);
  // The whole word must equal the version, so on a 64-bit host its upper half has to be zero too.
  EXPECT_EQ(cursor[0], static_cast<uintptr_t>(GetParam().version));
  EXPECT_EQ(cursor[1], 0u);
  // Slots count from word 2, after the version and a zero word: slot 0 is word 2 and slot 18 is
  // word 20. This list, the check of slot 2 and the list of empty slots together cover each of the
  // 19 slots once, so a callback added to a plug-in has to move from one list to the other.
  for (int slot : {0, 1, 4, 6}) EXPECT_NE(cursor[2 + slot], 0u) << slot;
  EXPECT_EQ(cursor[2 + 2] != 0, GetParam().has_column_name);
  for (int slot : {3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
    EXPECT_EQ(cursor[2 + slot], 0u) << slot;

  const uintptr_t *method = Words(host.method_definitions[0]);
  EXPECT_NE(method[0], 0u);
  EXPECT_EQ(method[1], 0u);
  EXPECT_STREQ(reinterpret_cast<const char *>(method[2]), GetParam().declaration);
  EXPECT_EQ(method[3], 0u);
}

TEST_P(RegistrationTest, WithoutCursorRegistrationTheMethodIsStillRegistered) {
  // Has to come before LoadPlugin, which runs the entry and asks for the registrations at once.
  Host::Get().Withhold("PluginRegisterDBCursor");
  auto plugin = LoadPlugin(GetParam().name);
  ASSERT_TRUE(plugin);
  EXPECT_EQ(Host::Get().Asked("PluginRegisterDBCursor"), 1);
  EXPECT_TRUE(Host::Get().cursor_definitions.empty());
  EXPECT_EQ(Host::Get().method_definitions.size(), 1u);
}

TEST_P(RegistrationTest, WithoutVersionEntryTheRecordsAreStillRegistered) {
  Host::Get().Withhold("RegisterPluginVersion");
  auto plugin = LoadPlugin(GetParam().name);
  ASSERT_TRUE(plugin);
  EXPECT_TRUE(Host::Get().versions.empty());
  // A null answer for the version does not end the entry early: both later steps still run.
  EXPECT_EQ(Host::Get().cursor_definitions.size(), 1u);
  EXPECT_EQ(Host::Get().method_definitions.size(), 1u);
}

// What the resolvers below were asked for, in order.
std::vector<std::string> asked_of_poor_resolver;

// Knows no entry.
void *EmptyResolver(const char *name) {
  // A resolver is passed as a plain function and cannot carry state of its own, hence the list at
  // namespace scope.
  asked_of_poor_resolver.push_back(name);
  return nullptr;
}

// Knows only the method registration.
void *MethodOnlyResolver(const char *name) {
  asked_of_poor_resolver.push_back(name);
  return std::string(name) == "PluginRegisterMethod"
             ? reinterpret_cast<void *>(&Host::PluginRegisterMethod)
             : nullptr;
}

// Without a resolver, or with one that knows nothing, the entry goes on
// through every step; with only the method known, opens give null and ask
// again each time; a later entry with the host's resolver then registers
// the rest and opens files: no null answer was kept.
TEST_P(RegistrationTest, NoResolverOrOneThatKnowsNothingIsSurvived) {
  std::string error;
  // Loads without running the entry, so that the test decides which resolver the plug-in meets
  // first.
  inprocess::Plugin::Options no_main{.call_main = false, .private_copy = true};
  auto plugin = inprocess::Plugin::Load(testsupport::PluginPath(GetParam().name),
                                       no_main, &error);
  ASSERT_TRUE(plugin) << error;
  Host &host = Host::Get();
  plugin->CallMain(nullptr);
  // The list outlives a test, and this one runs once per plug-in, so names from an earlier run may
  // still be in it.
  asked_of_poor_resolver.clear();
  plugin->CallMain(EmptyResolver);
  // All three names in order show that a null answer to one step does not keep the next from
  // asking.
  EXPECT_EQ(asked_of_poor_resolver,
            (std::vector<std::string>{"RegisterPluginVersion", "PluginRegisterDBCursor",
                                      "PluginRegisterMethod"}));
  EXPECT_TRUE(host.registrations.empty());

  plugin->CallMain(MethodOnlyResolver);
  ASSERT_EQ(host.registrations, std::vector<std::string>{"method"});
  // The single record is a blank, which marks it as not deleted, followed by the one character of
  // column A.
  std::string path = testsupport::WriteTempFile(
      std::string("survived.") + (GetParam().has_column_name ? "dbf" : "csv"),
      GetParam().has_column_name ? DbfTable{{{"A", 1}}, {" x"}}.Bytes()
                                 : std::string("x\n"));
  asked_of_poor_resolver.clear();
  EXPECT_EQ(plugin->Open(path), nullptr);
  EXPECT_EQ(plugin->Open(path), nullptr);
  // Each open stops at its first missing entry, the path, and never gets as far as asking for the
  // cursor entry. The name appears twice because the first null was not remembered.
  EXPECT_EQ(asked_of_poor_resolver,
            (std::vector<std::string>{"VRIXpathFromFolderItem", "VRIXpathFromFolderItem"}));

  plugin->CallMain(Host::Resolver());
  // The list adds up over entries: the first "method" is from MethodOnlyResolver, the other three
  // from this full entry, which registers the method again.
  EXPECT_EQ(host.registrations,
            (std::vector<std::string>{"method", "version", "cursor", "method"}));
  EXPECT_EQ(host.versions, std::vector<int32_t>{GetParam().version});
  auto cursor = plugin->OpenCursor(path);
  ASSERT_TRUE(cursor);
  EXPECT_TRUE(cursor->Next());
}

// The version entry is asked of the resolver on every entry, never kept:
// a host may answer differently each time.
TEST_P(RegistrationTest, VersionEntryIsAskedAfreshOnEveryEntry) {
  auto plugin = LoadPlugin(GetParam().name);
  ASSERT_TRUE(plugin);
  Host &host = Host::Get();
  plugin->CallMain(Host::Resolver());
  plugin->CallMain(Host::Resolver());
  // One ask from the load and one from each of the two CallMain calls.
  EXPECT_EQ(host.Asked("RegisterPluginVersion"), 3);
  EXPECT_EQ(host.versions, std::vector<int32_t>(3, GetParam().version));
  // The cached entries are not asked again.
  EXPECT_EQ(host.Asked("PluginRegisterMethod"), 1);
  // Keeping an entry saves only the lookup: the cursor and method records are still registered
  // anew on each entry, three rounds of three.
  EXPECT_EQ(host.registrations,
            (std::vector<std::string>{"version", "cursor", "method", "version", "cursor",
                                      "method", "version", "cursor", "method"}));
}

TEST_P(RegistrationTest, EachEntryIsAskedForOnceAndASecondOpenAsksNothing) {
  auto plugin = LoadPlugin(GetParam().name);
  ASSERT_TRUE(plugin);
  std::string path = testsupport::WriteTempFile(
      std::string("asked.") + (GetParam().has_column_name ? "dbf" : "csv"),
      GetParam().has_column_name ? DbfTable{{{"A", 1}, {"B", 2}}, {" xyz"}}.Bytes()
                                 : std::string("x,y\n"));
  Host &host = Host::Get();
  {
    // The first cursor goes through opening, stepping, reading, naming and closing, so whatever
    // entries these need are bound before the total is taken. The inner scope matters: closing may
    // ask for entries too, and has to happen before the count.
    auto cursor = plugin->OpenCursor(path);
    ASSERT_TRUE(cursor);
    while (cursor->Next()) cursor->Row();
    // The CSV plug-in leaves this callback null, so it must not be called there.
    if (GetParam().has_column_name) cursor->ColumnName(0);
  }
  int asked = host.AskedTotal();
  {
    auto cursor = plugin->OpenCursor(path);
    ASSERT_TRUE(cursor);
    while (cursor->Next()) cursor->Row();
    // Another column than the first time, so that a name not yet handed out is shown to need no
    // new lookup either.
    if (GetParam().has_column_name) cursor->ColumnName(1);
  }
  EXPECT_EQ(host.AskedTotal(), asked);
  // At most once rather than exactly once, since the CSV plug-in never asks for the three string
  // entries.
  for (const char *entry : {"RegisterPluginVersion", "PluginRegisterDBCursor",
                            "PluginRegisterMethod", "VRIXpathFromFolderItem",
                            "VRIXBuildString", "VRIXLockString", "VRIXUnlockString",
                            "VRIXdbCursorFromDBCursor"})
    EXPECT_LE(host.Asked(entry), 1) << entry;
}

TEST_P(RegistrationTest, WithoutPathOrCursorEntryOpensGiveNullAndLeaveNothing) {
  for (const char *entry : {"VRIXpathFromFolderItem", "VRIXdbCursorFromDBCursor"}) {
    // Starts the counts again for the second name; the successful open that ends the first pass
    // has already asked for the cursor entry.
    Host::Get().Reset();
    Host::Get().Withhold(entry);
    auto plugin = LoadPlugin(GetParam().name);
    ASSERT_TRUE(plugin);
    // Both plug-ins get the same table bytes. To the CSV plug-in they are just text, which is
    // enough because no row is read.
    std::string path = testsupport::WriteTempFile(
        "entries.dat", DbfTable{{{"A", 1}}, {" x", " y"}}.Bytes());
    // Taken before the opens, so a string that a failed open left behind, such as the path, would
    // show as a difference.
    size_t strings = Host::Get().LiveStrings();
    EXPECT_FALSE(plugin->Open(path)) << entry;
    EXPECT_FALSE(plugin->Open(path)) << entry;
    // A missing answer is asked for again on the next use.
    EXPECT_EQ(Host::Get().Asked(entry), 2) << entry;
    EXPECT_EQ(Host::Get().LiveStrings(), strings) << entry;
    // The same loaded plug-in now succeeds, without another run of its entry.
    Host::Get().Offer(entry);
    EXPECT_TRUE(plugin->OpenCursor(path)) << entry;
  }
}

TEST(CsvEntries, CsvCursorNeverAsksForStringEntries) {
  Host::Get().Reset();
  auto plugin = LoadPlugin("csvcursor");
  ASSERT_TRUE(plugin);
  auto rows = testsupport::ReadAll(*plugin, testsupport::WriteTempFile("s.csv", "a,b\nc\n"));
  EXPECT_EQ(rows.size(), 2u);
  for (const char *entry : {"VRIXBuildString", "VRIXLockString", "VRIXUnlockString"})
    EXPECT_EQ(Host::Get().Asked(entry), 0) << entry;
}

class DbfStringEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override { Host::Get().Reset(); }
  // Three columns of one character, and one record made of the blank mark and "abc". The number of
  // columns matters: the test without VRIXUnlockString counts one kept string for each.
  std::string TablePath() {
    return testsupport::WriteTempFile(
        "names.dbf", DbfTable{{{"ONE", 1}, {"TWO", 1}, {"SIX", 1}}, {" abc"}}.Bytes());
  }
};

TEST_F(DbfStringEntriesTest, WithoutBuildStringTheOpenFailsCleanly) {
  Host::Get().Withhold("VRIXBuildString");
  auto plugin = LoadPlugin("dbfcursor");
  ASSERT_TRUE(plugin);
  size_t strings = Host::Get().LiveStrings();
  // The names are built during the open, so without VRIXBuildString a table with columns gives no
  // cursor, and neither a string nor a cursor object may remain.
  EXPECT_FALSE(plugin->Open(TablePath()));
  EXPECT_EQ(Host::Get().LiveStrings(), strings);
  EXPECT_EQ(Host::Get().LiveCursors(), 0u);
  // A table without columns needs no names and still opens.
  EXPECT_TRUE(plugin->OpenCursor(
      testsupport::WriteTempFile("none.dbf", DbfTable{{}, {" "}}.Bytes())));
}

TEST_F(DbfStringEntriesTest, WithoutLockStringNamesAreNull) {
  Host::Get().Withhold("VRIXLockString");
  auto plugin = LoadPlugin("dbfcursor");
  ASSERT_TRUE(plugin);
  size_t strings = Host::Get().LiveStrings();
  auto cursor = plugin->OpenCursor(TablePath());
  ASSERT_TRUE(cursor);
  // Only handing out a name needs the lock entry. The open has succeeded, the columns are still
  // counted, and closing brings the string count back to where it was.
  EXPECT_EQ(cursor->ColumnNameHandle(0), nullptr);
  EXPECT_EQ(cursor->ColumnCount(), 3);
  cursor->Close();
  EXPECT_EQ(Host::Get().LiveStrings(), strings);
}

TEST_F(DbfStringEntriesTest, WithoutUnlockStringCloseKeepsTheNames) {
  Host::Get().Withhold("VRIXUnlockString");
  auto plugin = LoadPlugin("dbfcursor");
  ASSERT_TRUE(plugin);
  size_t strings = Host::Get().LiveStrings();
  auto cursor = plugin->OpenCursor(TablePath());
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->ColumnName(2), "SIX");
  cursor->Close();
  // Closing cannot release the names, so ONE, TWO and SIX stay alive: three strings more than
  // before. Having read SIX adds no fourth.
  EXPECT_EQ(Host::Get().LiveStrings(), strings + 3);
  EXPECT_TRUE(Host::Get().Errors().empty());
}

// Runs each TEST_P above once per plug-in. The plug-in's name becomes part of the test's name,
// where GoogleTest takes only letters, digits and underscores, and it must be unique.
INSTANTIATE_TEST_SUITE_P(Plugins, RegistrationTest, ::testing::ValuesIn(kPlugins),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
