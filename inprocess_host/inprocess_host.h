// A small in-process host for tests and tools: it loads a plug-in, answers
// the resolver with host entries of its own, keeps counted host strings and
// cursor objects it can account for, and drives cursors through the
// registered callback slots exactly as the host application does.
#ifndef VRIX_INPROCESS_HOST_H
#define VRIX_INPROCESS_HOST_H

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../host/vrix.h"

namespace inprocess {

// The host's record behind a HostString. Plug-ins rely only on word 1: the
// storage address, whose first byte is skipped before the characters.
struct StringRecord {
  void *tag;               // word 0: host bookkeeping
  unsigned char *storage;  // leading byte, characters, zero byte
  int32_t length;
  int32_t references;
};

// The host's record behind a FolderItem.
struct FolderItemRecord {
  HostString path;
};

// A registered cursor definition as the host reads it: word by word, each
// word pointer-sized, word 0 the version and callback slot k word 2 + k.
// Read by index, never through the plug-ins' declaration of the record.
struct CursorSlots {
  uintptr_t version = 0;
  CursorCloseFn close = nullptr;                // slot 0
  CursorColumnCountFn column_count = nullptr;   // slot 1
  CursorColumnNameFn column_name = nullptr;     // slot 2
  CursorColumnValueFn column_value = nullptr;   // slot 4
  CursorNextRowFn next_row = nullptr;           // slot 6
};
CursorSlots ReadCursorSlots(const void *definition);

// A registered method definition as the host reads it: word 0 the
// function, word 2 the declaration text.
struct MethodRecord {
  MethodFn function = nullptr;
  const char *declaration = nullptr;
};
MethodRecord ReadMethod(const void *definition);

// The host's record behind a DatabaseCursor.
struct CursorRecord {
  void *state;
  CursorSlots slots;
};

// Host-wide state: what was registered, what the resolver was asked, and
// the strings and cursors alive. One per process, since the resolver is a
// plain function. Plug-ins may call the host entries from several threads
// at once, as host threads do: one lock guards the state, taken again by a
// member that calls another.
class Host {
 public:
  static Host &Get();
  // Frees the strings and cursor objects still alive when the process ends,
  // as the host application does; leak checks then report only the
  // plug-ins' own blocks.
  ~Host();

  // Offers every entry again and forgets registrations and counters.
  void Reset();
  // Makes the resolver answer null for an entry name.
  void Withhold(const std::string &name) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    withheld_.insert(name);
  }
  void Offer(const std::string &name) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    withheld_.erase(name);
  }

  static HostEntryResolver Resolver();
  int Asked(const std::string &name) const;
  int AskedTotal() const;

  // Strings.
  HostString MakeString(std::string_view text);
  void Unlock(HostString s);
  int32_t References(HostString s) const;
  std::string Text(HostString s) const;
  size_t LiveStrings() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return strings_.size();
  }
  // Misuse the plug-ins made of host entries (unknown handles, etc.).
  const std::vector<std::string> &Errors() const { return errors_; }

  size_t LiveCursors() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return cursors_.size();
  }

  // What registration recorded.
  std::vector<int32_t> versions;
  std::vector<const void *> cursor_definitions;  // addresses as registered
  std::vector<const void *> method_definitions;
  // Every registration call in order: "version", "cursor" or "method".
  std::vector<std::string> registrations;

  // Host entries; public so the resolver table can name them.
  static void RegisterPluginVersion(int32_t version);
  static void PluginRegisterDBCursor(void *definition);
  static void PluginRegisterMethod(void *definition);
  static HostString PathFromFolderItem(void *item);
  static HostString BuildString(const char *bytes, int32_t count);
  static void LockString(HostString s);
  static void UnlockString(HostString s);
  static void *CursorFromDBCursor(void *state, void *definition);

  // Releases a cursor object the host made (after calling close).
  void ForgetCursor(CursorRecord *cursor);

 private:
  static void *Resolve(const char *name);
  bool Known(HostString s, const char *entry);

  std::set<std::string> withheld_;
  std::map<std::string, int> asked_;
  std::set<StringRecord *> strings_;
  std::set<CursorRecord *> cursors_;
  std::vector<std::string> errors_;
  mutable std::recursive_mutex mutex_;
};

// One value as a column-value callback wrote it.
struct Value {
  const char *bytes = nullptr;
  unsigned char type = 0;
  int32_t length = 0;
  std::string Text() const {
    return bytes ? std::string(bytes, length) : std::string();
  }
};

// The host's view of an open cursor. Close runs on destruction.
class Cursor {
 public:
  explicit Cursor(DatabaseCursor cursor)
      : record_(static_cast<CursorRecord *>(cursor)) {}
  Cursor(const Cursor &) = delete;
  Cursor &operator=(const Cursor &) = delete;
  ~Cursor() { Close(); }

  void *State() const { return record_->state; }
  const CursorSlots &Definition() const { return record_->slots; }

  bool Next();
  int32_t ColumnCount();
  // The name's text, giving back the caller's reference; nullopt for null.
  std::optional<std::string> ColumnName(int32_t column);
  // The raw handle, whose reference the caller then owns.
  HostString ColumnNameHandle(int32_t column);
  Value ColumnValue(int32_t column);
  // All values of the current row.
  std::vector<std::string> Row();
  void Close();

 private:
  CursorRecord *record_;
};

// A plug-in library loaded into this process.
class Plugin {
 public:
  struct Options {
    bool call_main = true;     // call VRIXPluginMain with our resolver
    bool private_copy = true;  // load a fresh copy: its own entry cache
  };
  // Null, with *error set, when the library or its entry cannot be had.
  static std::unique_ptr<Plugin> Load(const std::string &path,
                                      std::string *error);
  static std::unique_ptr<Plugin> Load(const std::string &path,
                                      const Options &options,
                                      std::string *error);
  ~Plugin();

  // Calls VRIXPluginMain with the given resolver and records what it
  // registered.
  void CallMain(HostEntryResolver resolver);

  // The registered records' addresses, or null when none was registered.
  const void *cursor_definition() const { return cursor_; }
  const void *method_definition() const { return method_; }
  const MethodRecord &method() const { return method_record_; }
  int32_t version() const { return version_; }

  // Calls the registered method with a FolderItem for path, or with a null
  // FolderItem, or with one whose path is null.
  DatabaseCursor Open(const std::string &path);
  DatabaseCursor OpenItem(FolderItem item);
  std::unique_ptr<Cursor> OpenCursor(const std::string &path);

 private:
  Plugin() = default;
  void *library_ = nullptr;
  std::string loaded_path_;
  bool remove_copy_ = false;
  void (*main_)(HostEntryResolver) = nullptr;
  const void *cursor_ = nullptr;
  const void *method_ = nullptr;
  MethodRecord method_record_;
  int32_t version_ = 0;
};

// Folder holding this executable; plug-ins are built beside the tools.
std::string ExecutableDir();
// The file name of a plug-in on this platform: dbfcursor.so or .dll.
std::string PluginFileName(const std::string &name);
// Path of a built plug-in ("dbfcursor" or "csvcursor") beside this
// executable.
std::string PluginPath(const std::string &name);
// Loads the built plug-in from beside this executable; null, with *error
// set, when it cannot.
std::unique_ptr<Plugin> LoadPlugin(const std::string &name,
                                   const Plugin::Options &options,
                                   std::string *error);

}  // namespace inprocess

#endif
