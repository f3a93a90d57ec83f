// Opens that fail part-way give back everything they took: the file, the
// state, and every host string made before the failure. The host's part
// fails here on purpose: a string it will not build, a cursor object it
// will not make, a FolderItem without a path.
#include <gtest/gtest.h>
#include <string.h>

#include "holdings.h"
#include "test_support.h"

using inprocess::Host;
using testsupport::CurrentHoldings;
using testsupport::Holdings;

namespace {

// VRIXBuildString answers null once this many strings have been built.
int strings_left;

HostString BuildStringUntilExhausted(const char *bytes, int32_t count) {
  if (strings_left <= 0) return nullptr;
  strings_left--;
  return Host::BuildString(bytes, count);
}

// The in-process host's resolver, with the string builder above instead of its own.
void *ResolveWithFailingStrings(const char *name) {
  if (strcmp(name, "VRIXBuildString") == 0)
    return reinterpret_cast<void *>(&BuildStringUntilExhausted);
  return Host::Resolver()(name);
}

// A fresh copy of the plug-in, registered through the given resolver.
std::unique_ptr<inprocess::Plugin> LoadWith(const std::string &name,
                                           HostEntryResolver resolver) {
  inprocess::Plugin::Options options;
  options.call_main = false;
  std::string error;
  auto plugin = inprocess::Plugin::Load(testsupport::PluginPath(name), options,
                                       &error);
  EXPECT_TRUE(plugin) << error;
  if (plugin) plugin->CallMain(resolver);
  return plugin;
}

std::string ThreeColumnTable() {
  testsupport::DbfTable t;
  t.fields = {{"ONE", 2}, {"TWO", 2}, {"THREE", 2}};
  t.Add({"a", "b", "c"});
  return testsupport::WriteTempFile("three-columns.dbf", t.Bytes());
}

class LeakTest : public ::testing::Test {
 protected:
  void SetUp() override { Host::Get().Reset(); }
};

TEST_F(LeakTest, DbfOpenFailingAtEachColumnNameReleasesTheNamesBefore) {
  auto plugin = LoadWith("dbfcursor", &ResolveWithFailingStrings);
  ASSERT_TRUE(plugin);
  const std::string path = ThreeColumnTable();
  const Holdings before = CurrentHoldings();
  for (int built : {0, 1, 2}) {
    strings_left = built;
    EXPECT_EQ(plugin->Open(path), nullptr) << built;
    EXPECT_EQ(CurrentHoldings(), before) << built;
  }
  strings_left = 3;
  auto cursor = plugin->OpenCursor(path);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(Host::Get().LiveStrings(), before.strings + 3);
  cursor.reset();
  EXPECT_EQ(CurrentHoldings(), before);
  EXPECT_TRUE(Host::Get().Errors().empty());
}

TEST_F(LeakTest, OpenWithoutAHostCursorReleasesEverything) {
  Host::Get().Withhold("VRIXdbCursorFromDBCursor");
  for (const char *name : {"dbfcursor", "csvcursor"}) {
    auto plugin = testsupport::LoadPlugin(name);
    ASSERT_TRUE(plugin);
    std::string path = std::string(name) == "dbfcursor"
                           ? ThreeColumnTable()
                           : testsupport::WriteTempFile("two.csv", "a,b\n");
    const Holdings before = CurrentHoldings();
    EXPECT_EQ(plugin->Open(path), nullptr) << name;
    EXPECT_EQ(CurrentHoldings(), before) << name;
  }
  EXPECT_TRUE(Host::Get().Errors().empty());
}

TEST_F(LeakTest, OpenWithoutAPathTakesNothing) {
  for (const char *name : {"dbfcursor", "csvcursor"}) {
    auto plugin = testsupport::LoadPlugin(name);
    ASSERT_TRUE(plugin);
    const Holdings before = CurrentHoldings();
    inprocess::FolderItemRecord no_path{nullptr};
    EXPECT_EQ(plugin->OpenItem(nullptr), nullptr) << name;
    EXPECT_EQ(plugin->OpenItem(&no_path), nullptr) << name;
    EXPECT_EQ(CurrentHoldings(), before) << name;
  }
}

// Every name handed out carries one reference for the caller; once the
// caller gives it back, close leaves no string behind.
TEST_F(LeakTest, DbfNamesAskedManyTimesAreAllGivenBack) {
  auto plugin = testsupport::LoadPlugin("dbfcursor");
  ASSERT_TRUE(plugin);
  const std::string path = ThreeColumnTable();
  const Holdings before = CurrentHoldings();
  {
    auto cursor = plugin->OpenCursor(path);
    ASSERT_TRUE(cursor);
    for (int round = 0; round < 100; round++)
      for (int32_t i = -1; i <= 3; i++) cursor->ColumnName(i);
    EXPECT_EQ(Host::Get().LiveStrings(), before.strings + 3);
  }
  EXPECT_EQ(CurrentHoldings(), before);
}

}  // namespace
