// VRIXPluginMain, the resolver slot and the entry cache.
#include "entry.h"

#include <string.h>

#if defined(_WIN32)
#define VRIX_EXPORT extern "C" __declspec(dllexport)
#else
#define VRIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The resolver handed to VRIXPluginMain; never cleared.
HostEntryResolver resolver_slot;

// One cache slot per host entry: its name and the resolver's answer.
struct EntrySlot {
  const char *name;
  void *function;
};

EntrySlot register_cursor_slot = {"PluginRegisterDBCursor", nullptr};
EntrySlot register_method_slot = {"PluginRegisterMethod", nullptr};
EntrySlot path_slot = {"VRIXpathFromFolderItem", nullptr};
EntrySlot build_string_slot = {"VRIXBuildString", nullptr};
EntrySlot lock_string_slot = {"VRIXLockString", nullptr};
EntrySlot unlock_string_slot = {"VRIXUnlockString", nullptr};
EntrySlot cursor_slot = {"VRIXdbCursorFromDBCursor", nullptr};

// Returns the slot's function as type F, asking the resolver while the slot
// is empty; null when there is no resolver or it does not know the entry.
template <typename F>
F Bind(EntrySlot &slot) {
  if (slot.function == nullptr && resolver_slot != nullptr)
    slot.function = resolver_slot(slot.name);
  return reinterpret_cast<F>(slot.function);
}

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

HostString VRIXBuildString(const char *bytes, int32_t count) {
  auto f = Bind<VRIXBuildStringFn>(build_string_slot);
  return f ? f(bytes, count) : nullptr;
}

bool VRIXLockString(HostString string) {
  auto f = Bind<VRIXLockStringFn>(lock_string_slot);
  if (f) f(string);
  return f != nullptr;
}

bool VRIXUnlockString(HostString string) {
  auto f = Bind<VRIXUnlockStringFn>(unlock_string_slot);
  if (f) f(string);
  return f != nullptr;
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
  resolver_slot = resolver;
  if (resolver == nullptr) return;
  auto version = reinterpret_cast<RegisterPluginVersionFn>(
      resolver("RegisterPluginVersion"));
  if (version) version(kPluginRegistration.version);
  PluginRegisterDBCursor(kPluginRegistration.cursor);
  PluginRegisterMethod(kPluginRegistration.method);
}
