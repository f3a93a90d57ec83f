// What the bound wrappers share, in whichever source file each lives: the
// resolver slot and the binding of an entry on first use. Internal to a
// plug-in; nothing here is exported.
//
// Host threads may call the wrappers at once, so the slots are atomics: a
// thread that finds a slot empty asks the resolver itself and stores its
// answer, and two threads storing at once store the same address. A null
// answer is not stored, so the resolver is asked again next time. The
// acquire and release pair the resolver's store in VRIXPluginMain with the
// loads, and an entry's store with a later thread's call through it.
#ifndef VRIX_ENTRY_BINDING_H
#define VRIX_ENTRY_BINDING_H

#include <atomic>

#include "vrix.h"

// The resolver handed to VRIXPluginMain; never cleared.
extern std::atomic<HostEntryResolver> resolver_slot;

// One cache slot per host entry: its name and the resolver's answer.
struct EntrySlot {
  const char *name;
  std::atomic<void *> function;
};

// Returns the slot's function as type F, asking the resolver while the slot
// is empty; null when there is no resolver or it does not know the entry.
template <typename F>
F Bind(EntrySlot &slot) {
  void *function = slot.function.load(std::memory_order_acquire);
  if (function == nullptr) {
    HostEntryResolver resolver = resolver_slot.load(std::memory_order_acquire);
    if (resolver != nullptr) function = resolver(slot.name);
    if (function != nullptr) slot.function.store(function, std::memory_order_release);
  }
  return reinterpret_cast<F>(function);
}

#endif
