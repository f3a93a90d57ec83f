// VRIXPluginMain, the resolver slot, and the wrappers both cursors call.
// The string wrappers only the dBase cursor calls are in string_entries.cpp.
#include "entry.h"

#include <string.h>

#include "entry_binding.h"

#if defined(_WIN32)
#define VRIX_EXPORT extern "C" __declspec(dllexport)
#else
#define VRIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

std::atomic<HostEntryResolver> resolver_slot{nullptr};

namespace {

EntrySlot register_cursor_slot = {"PluginRegisterDBCursor", nullptr};
EntrySlot register_method_slot = {"PluginRegisterMethod", nullptr};
EntrySlot path_slot = {"VRIXpathFromFolderItem", nullptr};
EntrySlot cursor_slot = {"VRIXdbCursorFromDBCursor", nullptr};

}  // namespace

void PluginRegisterDBCursor(const DBCursorDefinition *definition) {
  if (auto f = Bind<PluginRegisterDBCursorFn>(register_cursor_slot))
    f(const_cast<DBCursorDefinition *>(definition));
}

void PluginRegisterMethod(const MethodDefinition *definition) {
  if (auto f = Bind<PluginRegisterMethodFn>(register_method_slot))
    f(const_cast<MethodDefinition *>(definition));
}

HostString VRIXpathFromFolderItem(FolderItem item) {
  auto f = Bind<VRIXpathFromFolderItemFn>(path_slot);
  return f ? f(item) : nullptr;
}

DatabaseCursor VRIXdbCursorFromDBCursor(void *state,
                                        const DBCursorDefinition *definition) {
  auto f = Bind<VRIXdbCursorFromDBCursorFn>(cursor_slot);
  return f ? f(state, const_cast<DBCursorDefinition *>(definition)) : nullptr;
}

const char *HostStringText(HostString string) {
  if (string == nullptr) return "";
  const char *storage;
  memcpy(&storage, reinterpret_cast<const char *>(string) + sizeof(void *),
         sizeof storage);
  return storage ? storage + 1 : "";
}

// Entry called once by the host: keep the resolver, announce the interface
// version (asked fresh, not cached), then register the cursor definition and
// the method. Without a resolver there is nobody to register with.
VRIX_EXPORT void VRIXPluginMain(HostEntryResolver resolver) {
  resolver_slot.store(resolver, std::memory_order_release);
  if (resolver == nullptr) return;
  auto version = reinterpret_cast<RegisterPluginVersionFn>(
      resolver("RegisterPluginVersion"));
  if (version) version(kPluginRegistration.version);
  PluginRegisterDBCursor(kPluginRegistration.cursor);
  PluginRegisterMethod(kPluginRegistration.method);
}
