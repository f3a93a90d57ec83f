// Opens that meet an allocation failure: the Nth allocation the plug-in
// itself makes through malloc or calloc fails, and every such open must
// give null and leave nothing behind. On Linux this executable's malloc and
// calloc stand in for the C library's; on Windows the plug-in's imports of
// them (and of _lopen and _lclose, to count open files) are pointed at
// counting versions here.
#include <gtest/gtest.h>
#include <string.h>

#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <dlfcn.h>

extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
#endif

namespace {

int fail_countdown = -1;  // plug-in allocations until one fails
int plugin_allocations = 0;

// Counts one allocation of the plug-in's; true when it is the one chosen
// to fail.
bool FailThisAllocation() {
  plugin_allocations++;
  return fail_countdown >= 0 && fail_countdown-- == 0;
}

}  // namespace

#if defined(_WIN32)
namespace {

int open_files = 0;  // files the plug-in holds open

void *CountedMalloc(size_t size) {
  return FailThisAllocation() ? nullptr : malloc(size);
}

void *CountedCalloc(size_t count, size_t size) {
  return FailThisAllocation() ? nullptr : calloc(count, size);
}

HFILE WINAPI CountedOpen(LPCSTR path, int mode) {
  HFILE file = _lopen(path, mode);
  if (file != HFILE_ERROR) open_files++;
  return file;
}

HFILE WINAPI CountedClose(HFILE file) {
  HFILE result = _lclose(file);
  if (result != HFILE_ERROR) open_files--;
  return result;
}

// Points module's import of dll!name at function, rewriting its import
// address table; false when the module has no such import.
bool PatchImport(HMODULE module, const char *dll, const char *name, void *function) {
  auto *base = reinterpret_cast<unsigned char *>(module);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(
      base + reinterpret_cast<IMAGE_DOS_HEADER *>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY &imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto *d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
  for (; imports.Size != 0 && d->Name != 0; d++) {
    if (_stricmp(reinterpret_cast<char *>(base + d->Name), dll) != 0) continue;
    auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->OriginalFirstThunk);
    auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; names++, slots++) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto *by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<char *>(by_name->Name), name) != 0) continue;
      DWORD access;
      if (!VirtualProtect(slots, sizeof *slots, PAGE_READWRITE, &access)) return false;
      slots->u1.Function = reinterpret_cast<uintptr_t>(function);
      VirtualProtect(slots, sizeof *slots, access, &access);
      return true;
    }
  }
  return false;
}

// Routes the loaded plug-in's allocations (malloc and calloc, whichever
// it imports: the compiler may make a zeroed malloc a calloc) and file
// opens through the counting functions; false when it cannot.
bool WatchPlugin(const inprocess::Plugin &plugin) {
  HMODULE module;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(plugin.method().function),
                          &module))
    return false;
  const bool mallocs =
      PatchImport(module, "msvcrt.dll", "malloc", reinterpret_cast<void *>(&CountedMalloc));
  const bool callocs =
      PatchImport(module, "msvcrt.dll", "calloc", reinterpret_cast<void *>(&CountedCalloc));
  return (mallocs || callocs) &&
         PatchImport(module, "kernel32.dll", "_lopen", reinterpret_cast<void *>(&CountedOpen)) &&
         PatchImport(module, "kernel32.dll", "_lclose", reinterpret_cast<void *>(&CountedClose));
}

// The plug-in goes away with its imports; nothing to undo.
void UnwatchPlugin() {}

int OpenFiles() { return open_files; }

}  // namespace
#else
namespace {

const void *plugin_base = nullptr;  // load address of the plug-in under test

// True when the allocation at return address caller comes from the
// plug-in, and it is the one chosen to fail.
bool ShouldFail(const void *caller) {
  Dl_info info;
  if (plugin_base == nullptr || !dladdr(caller, &info) || info.dli_fbase != plugin_base)
    return false;
  return FailThisAllocation();
}

// Counts the allocations of the loaded plug-in from now on.
bool WatchPlugin(const inprocess::Plugin &plugin) {
  Dl_info info;
  if (!dladdr(reinterpret_cast<const void *>(plugin.method().function), &info))
    return false;
  plugin_base = info.dli_fbase;
  return true;
}

void UnwatchPlugin() { plugin_base = nullptr; }

// Open file descriptors of this process.
int OpenFiles() {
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
#endif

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
    inprocess::Host::Get().Reset();
    auto plugin = testsupport::LoadPlugin(c.plugin);
    ASSERT_TRUE(plugin);
    std::string path = testsupport::WriteTempFile(c.file, c.bytes);
    ASSERT_TRUE(WatchPlugin(*plugin));
    // Count the allocations a whole open makes, then fail each in turn.
    plugin_allocations = 0;
    ASSERT_TRUE(plugin->OpenCursor(path));
    int allocations = plugin_allocations;
    EXPECT_GT(allocations, 0);
    for (int n = 0; n < allocations; n++) {
      size_t strings = inprocess::Host::Get().LiveStrings();
      int files = OpenFiles();
      fail_countdown = n;
      DatabaseCursor cursor = plugin->Open(path);
      fail_countdown = -1;
      EXPECT_EQ(cursor, nullptr) << "allocation " << n;
      EXPECT_EQ(inprocess::Host::Get().LiveStrings(), strings) << "allocation " << n;
      EXPECT_EQ(OpenFiles(), files) << "allocation " << n;
      EXPECT_EQ(inprocess::Host::Get().LiveCursors(), 0u);
    }
    UnwatchPlugin();
  }
}

}  // namespace
