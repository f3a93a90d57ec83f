// Opens files through a plug-in linked into the test executable, whose
// file layer is the scripted one.
#ifndef VRIX_SCRIPTED_HOST_H
#define VRIX_SCRIPTED_HOST_H

#include <memory>
#include <string>

#include "test_host.h"

extern "C" void VRIXPluginMain(HostEntryResolver resolver);

namespace scripted {

// Registers the linked plug-in with the test host once, then opens path
// through the registered method; null when the open fails.
inline std::unique_ptr<testhost::Cursor> OpenCursor(const std::string &path) {
  static bool registered = (VRIXPluginMain(testhost::Host::Resolver()), true);
  (void)registered;
  testhost::Host &host = testhost::Host::Get();
  testhost::FolderItemRecord item{host.MakeString(path)};
  DatabaseCursor cursor = host.method_definitions.back()->function(&item);
  host.Unlock(item.path);
  return cursor ? std::make_unique<testhost::Cursor>(cursor) : nullptr;
}

}  // namespace scripted

#endif
