// Opens files through a plug-in linked into the test executable, whose
// file layer is the scripted one.
#ifndef VRIX_SCRIPTED_HOST_H
#define VRIX_SCRIPTED_HOST_H

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "scripted_lfile.h"
#include "test_support.h"

extern "C" void VRIXPluginMain(HostEntryResolver resolver);

namespace scripted {

// Registers the linked plug-in with the in-process host once, then opens path
// through the registered method; null when the open fails.
inline std::unique_ptr<inprocess::Cursor> OpenCursor(const std::string &path) {
  static bool registered = (VRIXPluginMain(inprocess::Host::Resolver()), true);
  (void)registered;
  inprocess::Host &host = inprocess::Host::Get();
  inprocess::FolderItemRecord item{host.MakeString(path)};
  DatabaseCursor cursor = inprocess::ReadMethod(host.method_definitions.back()).function(&item);
  host.Unlock(item.path);
  return cursor ? std::make_unique<inprocess::Cursor>(cursor) : nullptr;
}

// Every row of a file of the given bytes read with the given script;
// *opened tells whether it opened. Checks that the end of the rows stays
// the end and reads nothing more.
inline testsupport::Rows ReadScripted(const std::string &path,
                                      const std::string &bytes,
                                      std::vector<int> reads, bool *opened) {
  SetFile(path, bytes, reads);
  testsupport::Rows rows;
  auto cursor = OpenCursor(path);
  *opened = cursor != nullptr;
  if (!cursor) return rows;
  while (cursor->Next()) rows.push_back(cursor->Row());
  int reads_at_end = Reads();
  EXPECT_FALSE(cursor->Next());
  EXPECT_EQ(Reads(), reads_at_end);
  return rows;
}

}  // namespace scripted

#endif
