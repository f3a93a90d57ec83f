// Opens that meet an allocation failure: this executable's malloc and
// calloc fail the Nth allocation the plug-in itself makes, and every such
// open must give null and leave nothing behind.
#include <dlfcn.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include "test_support.h"

extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);

namespace {

const void *plugin_base = nullptr;  // load address of the plug-in under test
int fail_countdown = -1;            // plug-in allocations until one fails
int plugin_allocations = 0;

// True when the allocation at return address caller comes from the
// plug-in, and it is the one chosen to fail.
bool ShouldFail(const void *caller) {
  Dl_info info;
  if (plugin_base == nullptr || !dladdr(caller, &info) || info.dli_fbase != plugin_base)
    return false;
  plugin_allocations++;
  return fail_countdown >= 0 && fail_countdown-- == 0;
}

// Open file descriptors of this process.
int OpenFds() {
  int count = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d)) count++;
    closedir(d);
  }
  return count;
}

}  // namespace

extern "C" void *malloc(size_t size) {
  return ShouldFail(__builtin_return_address(0)) ? nullptr : __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size) {
  return ShouldFail(__builtin_return_address(0)) ? nullptr : __libc_calloc(count, size);
}

namespace {

struct AllocCase {
  const char *plugin;
  std::string file;
  std::string bytes;
};

TEST(AllocFailure, EveryFailedAllocationGivesNullAndLeavesNothing) {
  testsupport::DbfTable table;
  table.fields = {{"A", 3}, {"B", 4}};
  table.Add({"abc", "defg"});
  const AllocCase cases[] = {
      {"dbfcursor", "a.dbf", table.Bytes()},
      {"csvcursor", "a.csv", "a,b\nc\n"},
  };
  for (const AllocCase &c : cases) {
    SCOPED_TRACE(c.plugin);
    testhost::Host::Get().Reset();
    auto plugin = testsupport::LoadPlugin(c.plugin);
    ASSERT_TRUE(plugin);
    Dl_info info;
    ASSERT_TRUE(dladdr(reinterpret_cast<const void *>(plugin->method_definition()->function), &info));
    std::string path = testsupport::WriteTempFile(c.file, c.bytes);
    plugin_base = info.dli_fbase;
    // Count the allocations a whole open makes, then fail each in turn.
    plugin_allocations = 0;
    ASSERT_TRUE(plugin->OpenCursor(path));
    int allocations = plugin_allocations;
    EXPECT_GT(allocations, 0);
    for (int n = 0; n < allocations; n++) {
      size_t strings = testhost::Host::Get().LiveStrings();
      int fds = OpenFds();
      fail_countdown = n;
      DatabaseCursor cursor = plugin->Open(path);
      fail_countdown = -1;
      EXPECT_EQ(cursor, nullptr) << "allocation " << n;
      EXPECT_EQ(testhost::Host::Get().LiveStrings(), strings) << "allocation " << n;
      EXPECT_EQ(OpenFds(), fds) << "allocation " << n;
      EXPECT_EQ(testhost::Host::Get().LiveCursors(), 0u);
    }
    plugin_base = nullptr;
  }
}

}  // namespace
