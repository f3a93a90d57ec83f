// The plug-in side of the host binding: wrappers that bind host entries on
// first use, the host-string text, and the records each deliverable
// registers from VRIXPluginMain.
#ifndef VRIX_ENTRY_H
#define VRIX_ENTRY_H

#include "vrix.h"

// What a deliverable registers; each plug-in defines exactly one.
struct PluginRegistration {
  int32_t version;  // passed to RegisterPluginVersion, word 0 of the cursor
  const DBCursorDefinition *cursor;
  const MethodDefinition *method;
};
extern const PluginRegistration kPluginRegistration;

// Bound wrappers, one per host entry. Each asks the resolver on first use
// and keeps a non-null answer for the life of the library; while the host
// answers null, a wrapper does nothing and returns null.
void PluginRegisterDBCursor(const DBCursorDefinition *definition);
void PluginRegisterMethod(const MethodDefinition *definition);
HostString VRIXpathFromFolderItem(FolderItem item);
HostString VRIXBuildString(const char *bytes, int32_t count);
// Returns false, doing nothing, when the host lacks the entry.
bool VRIXLockString(HostString string);
bool VRIXUnlockString(HostString string);
DatabaseCursor VRIXdbCursorFromDBCursor(void *state,
                                        const DBCursorDefinition *definition);

// The characters of a host string: storage address (second word of the
// record) plus one. A null handle or storage gives "".
const char *HostStringText(HostString string);

#endif
