// What each plug-in registers from VRIXPluginMain, and how it binds host
// entries through the resolver.
#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"

using testhost::Host;
using testsupport::LoadPlugin;

namespace {

struct PluginCase {
  const char *name;
  int32_t version;
  const char *declaration;
  bool has_column_name;
};

const PluginCase kPlugins[] = {
    {"dbfcursor", 4, "OpenDBFCursor(f As FolderItem) As DatabaseCursor", true},
    {"csvcursor", 3, "OpenCSVCursor(f As FolderItem) As DatabaseCursor", false},
};

class RegistrationTest : public ::testing::TestWithParam<PluginCase> {
 protected:
  void SetUp() override { Host::Get().Reset(); }
};

// The words of a registered record, as the host reads them.
const uintptr_t *Words(const void *record) {
  return static_cast<const uintptr_t *>(record);
}

TEST_P(RegistrationTest, RegistersVersionCursorAndMethodInOrder) {
  auto plugin = LoadPlugin(GetParam().name);
  ASSERT_TRUE(plugin);
  Host &host = Host::Get();
  ASSERT_EQ(host.versions, std::vector<int32_t>{GetParam().version});
  ASSERT_EQ(host.cursor_definitions.size(), 1u);
  ASSERT_EQ(host.method_definitions.size(), 1u);

  const uintptr_t *cursor = Words(host.cursor_definitions[0]);
  EXPECT_EQ(cursor[0], static_cast<uintptr_t>(GetParam().version));
  EXPECT_EQ(cursor[1], 0u);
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

INSTANTIATE_TEST_SUITE_P(Plugins, RegistrationTest, ::testing::ValuesIn(kPlugins),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
