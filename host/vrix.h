// Declarations of the host application's plug-in interface: the resolver,
// the handles it deals in, the two records a plug-in registers, and the
// signatures of the host entries and cursor callbacks.
//
// Every word of the registered records is pointer-sized: 4 bytes on 32-bit
// Windows, where the host runs, and 8 bytes on 64-bit Windows and Linux.
#ifndef VRIX_H
#define VRIX_H

#include <stddef.h>
#include <stdint.h>

extern "C" {

// Opaque host handles.
typedef struct VRIXStringRecord *HostString;  // counted host string
typedef void *FolderItem;                     // host-language file object
typedef void *DatabaseCursor;                 // host-language cursor object

// Maps a zero-terminated entry name to the host's function, or null.
typedef void *(*HostEntryResolver)(const char *name);

// Type code of every value the plug-ins hand out: raw characters.
enum { ColumnTypeText = 5 };

// Cursor callbacks; the first argument is the plug-in's cursor state.
typedef void (*CursorCloseFn)(void *state);
typedef int32_t (*CursorColumnCountFn)(void *state);
typedef HostString (*CursorColumnNameFn)(void *state, int32_t column);
typedef void (*CursorColumnValueFn)(void *state, int32_t column,
                                    const char **value, unsigned char *type,
                                    int32_t *length);
typedef unsigned char (*CursorNextRowFn)(void *state);

// The host-language method: takes a FolderItem, returns a cursor or null.
typedef DatabaseCursor (*MethodFn)(FolderItem item);

// Host entries the plug-ins ask the resolver for.
typedef void (*RegisterPluginVersionFn)(int32_t version);
typedef void (*PluginRegisterDBCursorFn)(void *definition);
typedef void (*PluginRegisterMethodFn)(void *definition);
typedef HostString (*VRIXpathFromFolderItemFn)(void *item);
typedef HostString (*VRIXBuildStringFn)(const char *bytes, int32_t count);
typedef void (*VRIXLockStringFn)(HostString string);
typedef void (*VRIXUnlockStringFn)(HostString string);
typedef void *(*VRIXdbCursorFromDBCursorFn)(void *state, void *definition);

// Registered description of one global method: four words.
struct MethodDefinition {
  MethodFn function;
  void *second_function;    // always null
  const char *declaration;  // e.g. "OpenDBFCursor(f As FolderItem) As ..."
  uintptr_t zero;
};

// Registered cursor definition: version, a reserved word, then 19 callback
// slots. Slot k is word 2 + k; the slots named here are the ones the
// plug-ins fill, the others stay null.
struct DBCursorDefinition {
  uintptr_t version;  // the number passed to RegisterPluginVersion
  uintptr_t reserved;
  CursorCloseFn close;               // slot 0
  CursorColumnCountFn column_count;  // slot 1
  CursorColumnNameFn column_name;    // slot 2
  void *slot3;
  CursorColumnValueFn column_value;  // slot 4
  void *slot5;
  CursorNextRowFn next_row;          // slot 6
  void *slots7to18[12];
};

// The layout the host reads: every word is one pointer wide, each field at
// its word, no padding anywhere.
#define VRIX_WORD(record, field, word) \
  static_assert(offsetof(record, field) == (word) * sizeof(void *), \
                #record "." #field " is word " #word)
VRIX_WORD(MethodDefinition, function, 0);
VRIX_WORD(MethodDefinition, second_function, 1);
VRIX_WORD(MethodDefinition, declaration, 2);
VRIX_WORD(MethodDefinition, zero, 3);
VRIX_WORD(DBCursorDefinition, version, 0);
VRIX_WORD(DBCursorDefinition, reserved, 1);
VRIX_WORD(DBCursorDefinition, close, 2);
VRIX_WORD(DBCursorDefinition, column_count, 3);
VRIX_WORD(DBCursorDefinition, column_name, 4);
VRIX_WORD(DBCursorDefinition, slot3, 5);
VRIX_WORD(DBCursorDefinition, column_value, 6);
VRIX_WORD(DBCursorDefinition, slot5, 7);
VRIX_WORD(DBCursorDefinition, next_row, 8);
VRIX_WORD(DBCursorDefinition, slots7to18, 9);
#undef VRIX_WORD
static_assert(sizeof(MethodDefinition) == 4 * sizeof(void *),
              "a method definition is four words");
static_assert(sizeof(DBCursorDefinition) == 21 * sizeof(void *),
              "a cursor definition is 21 words");

// Record sizes per target: 4-byte words on 32-bit Windows, 8-byte words on
// 64-bit Windows, Linux x86-64 and Linux ARM64. No other width is built.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(MethodDefinition) == 16, "32-bit method definition");
static_assert(sizeof(DBCursorDefinition) == 84, "32-bit cursor definition");
#elif UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(MethodDefinition) == 32, "64-bit method definition");
static_assert(sizeof(DBCursorDefinition) == 168, "64-bit cursor definition");
#else
#error "record words are 32 or 64 bits wide"
#endif

}  // extern "C"

#endif
