// What the bound wrappers share, in whichever source file each lives: the
// resolver slot and the binding of an entry on first use. Internal to a
// plug-in; nothing here is exported.
#ifndef VRIX_ENTRY_BINDING_H
#define VRIX_ENTRY_BINDING_H

#include "vrix.h"

// The resolver handed to VRIXPluginMain; never cleared.
extern HostEntryResolver resolver_slot;

// One cache slot per host entry: its name and the resolver's answer.
struct EntrySlot {
  const char *name;
  void *function;
};

// Returns the slot's function as type F, asking the resolver while the slot
// is empty; null when there is no resolver or it does not know the entry.
template <typename F>
F Bind(EntrySlot &slot) {
  if (slot.function == nullptr && resolver_slot != nullptr)
    slot.function = resolver_slot(slot.name);
  return reinterpret_cast<F>(slot.function);
}

#endif
