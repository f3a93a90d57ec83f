// The host-string wrappers: only the dBase cursor makes and hands out host
// strings, so only dbfcursor is built with them.
#include "entry.h"
#include "entry_binding.h"

namespace {

EntrySlot build_string_slot = {"VRIXBuildString", nullptr};
EntrySlot lock_string_slot = {"VRIXLockString", nullptr};
EntrySlot unlock_string_slot = {"VRIXUnlockString", nullptr};

}  // namespace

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
