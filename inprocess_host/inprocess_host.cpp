// The in-process host's entries, string and cursor bookkeeping, and the loader.
#include "inprocess_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace inprocess {

namespace {

// This process's id, to keep temporary copies of parallel tests apart.
unsigned long ProcessId() {
#if defined(_WIN32)
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Marks records made by this host in word 0.
char kStringTag;

// Pairs an entry name with its address. Host::Resolve scans the table in order and compares whole
// names, case included.
struct EntryName {
  const char *name;
  void *function;
};

// Every entry the host offers, by the name a plug-in asks for.
const EntryName kEntries[] = {
    {"RegisterPluginVersion", reinterpret_cast<void *>(&Host::RegisterPluginVersion)},
    {"PluginRegisterDBCursor", reinterpret_cast<void *>(&Host::PluginRegisterDBCursor)},
    {"PluginRegisterMethod", reinterpret_cast<void *>(&Host::PluginRegisterMethod)},
    {"VRIXpathFromFolderItem", reinterpret_cast<void *>(&Host::PathFromFolderItem)},
    {"VRIXBuildString", reinterpret_cast<void *>(&Host::BuildString)},
    {"VRIXLockString", reinterpret_cast<void *>(&Host::LockString)},
    {"VRIXUnlockString", reinterpret_cast<void *>(&Host::UnlockString)},
    {"VRIXdbCursorFromDBCursor", reinterpret_cast<void *>(&Host::CursorFromDBCursor)},
};

}  // namespace

// Word i of a registered record, read as type T.
template <typename T>
T Word(const void *record, int i) {
  // The index counts pointer-sized words, not bytes: word 8 is at byte 32 in a 32-bit process and
  // at byte 64 in a 64-bit one.
  return reinterpret_cast<T>(static_cast<const uintptr_t *>(record)[i]);
}

// Callback slot k sits at word 2 + k, after the version and the reserved word, so next_row, slot
// 6, comes from word 8. The result is a copy: a cursor made from it does not see later changes to
// the definition.
CursorSlots ReadCursorSlots(const void *definition) {
  CursorSlots s;
  s.version = Word<uintptr_t>(definition, 0);
  s.close = Word<CursorCloseFn>(definition, 2 + 0);
  s.column_count = Word<CursorColumnCountFn>(definition, 2 + 1);
  s.column_name = Word<CursorColumnNameFn>(definition, 2 + 2);
  s.column_value = Word<CursorColumnValueFn>(definition, 2 + 4);
  s.next_row = Word<CursorNextRowFn>(definition, 2 + 6);
  return s;
}

// Takes words 0 and 2 and skips the second function and the zero word. The declaration text is not
// copied, so its pointer is good only while the plug-in stays loaded.
MethodRecord ReadMethod(const void *definition) {
  return {Word<MethodFn>(definition, 0), Word<const char *>(definition, 2)};
}

// The entries are static functions with no host argument, so they reach the shared state through
// this one instance, built on the first call.
Host &Host::Get() {
  static Host host;
  return host;
}

// Frees the strings still referenced and the cursors never closed. It runs no close callback, so
// plug-in states behind such cursors are not released here.
Host::~Host() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (StringRecord *s : strings_) {
    delete[] s->storage;
    delete s;
  }
  for (CursorRecord *c : cursors_) delete c;
}

// Strings and cursors stay, since handles to them may still be in use. Only the withheld names,
// the counts, the errors and the registrations are forgotten.
void Host::Reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  withheld_.clear();
  asked_.clear();
  errors_.clear();
  versions.clear();
  cursor_definitions.clear();
  method_definitions.clear();
  registrations.clear();
}

HostEntryResolver Host::Resolver() { return &Host::Resolve; }

void *Host::Resolve(const char *name) {
  Host &host = Get();
  std::lock_guard<std::recursive_mutex> lock(host.mutex_);
  // Counted before the withheld test, so refused and unknown names count too. A plug-in's Bind
  // caches only a non-null answer: three calls of a withheld wrapper add 3 here, while three calls
  // of an available one, made in turn, add 1.
  host.asked_[name]++;
  if (host.withheld_.count(name)) return nullptr;
  for (const EntryName &entry : kEntries)
    if (strcmp(entry.name, name) == 0) return entry.function;
  return nullptr;
}

int Host::Asked(const std::string &name) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = asked_.find(name);
  return it == asked_.end() ? 0 : it->second;
}

int Host::AskedTotal() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int total = 0;
  for (const auto &[name, count] : asked_) total += count;
  return total;
}

// Returns a string with one reference, which the caller gives up through Unlock. The storage is a
// length byte, the text and a zero: "abc" takes 5 bytes, 3 'a' 'b' 'c' 0. HostStringText relies on
// this when it skips one byte and reads up to the zero.
HostString Host::MakeString(std::string_view text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto *s = new StringRecord;
  s->tag = &kStringTag;
  s->length = static_cast<int32_t>(text.size());
  s->storage = new unsigned char[text.size() + 2];
  // Keeps only the low byte of the size: 300 characters store 44 here, while the length field
  // holds 300.
  s->storage[0] = static_cast<unsigned char>(text.size());
  memcpy(s->storage + 1, text.data(), text.size());
  s->storage[text.size() + 1] = 0;
  s->references = 1;
  strings_.insert(s);
  return reinterpret_cast<HostString>(s);
}

// Looks the handle up by address without reading through it, so a freed or null handle is reported
// rather than dereferenced. Callers already hold the mutex, which is why it has to be recursive.
bool Host::Known(HostString s, const char *entry) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (strings_.count(reinterpret_cast<StringRecord *>(s))) return true;
  errors_.push_back(std::string(entry) + " of a string the host does not have");
  return false;
}

void Host::Unlock(HostString s) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!Known(s, "unlock")) return;
  auto *record = reinterpret_cast<StringRecord *>(s);
  // A count of 2 drops to 1 and the string stays; 1 drops to 0 and the record is freed. It leaves
  // the set first, so a later use of the handle is caught by Known.
  if (--record->references > 0) return;
  strings_.erase(record);
  delete[] record->storage;
  delete record;
}

// An unknown or freed string gives 0 and, unlike in Known, no error entry, so this can check that
// a string is gone.
int32_t Host::References(HostString s) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto *record = reinterpret_cast<StringRecord *>(s);
  return strings_.count(record) ? record->references : 0;
}

std::string Host::Text(HostString s) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto *record = reinterpret_cast<StringRecord *>(s);
  if (!strings_.count(record)) return std::string();
  // Copies by the stored length, so zero bytes inside the text survive. The + 1 skips the length
  // byte.
  return std::string(reinterpret_cast<char *>(record->storage) + 1,
                     record->length);
}

void Host::RegisterPluginVersion(int32_t version) {
  Host &host = Get();
  std::lock_guard<std::recursive_mutex> lock(host.mutex_);
  host.versions.push_back(version);
  // The shared list keeps the order across the three kinds of registration, which the separate
  // vectors cannot show.
  host.registrations.push_back("version");
}

void Host::PluginRegisterDBCursor(void *definition) {
  Host &host = Get();
  std::lock_guard<std::recursive_mutex> lock(host.mutex_);
  // Only the pointer is kept. The record belongs to the plug-in and must not be read after its
  // library is unloaded.
  host.cursor_definitions.push_back(definition);
  host.registrations.push_back("cursor");
}

void Host::PluginRegisterMethod(void *definition) {
  Host &host = Get();
  std::lock_guard<std::recursive_mutex> lock(host.mutex_);
  host.method_definitions.push_back(definition);
  host.registrations.push_back("method");
}

// Hands out the item's own handle without adding a reference. A plug-in that needs the path after
// its method returns must lock it, because Plugin::Open then drops its reference.
HostString Host::PathFromFolderItem(void *item) {
  return item ? static_cast<FolderItemRecord *>(item)->path : nullptr;
}

HostString Host::BuildString(const char *bytes, int32_t count) {
  Host &host = Get();
  std::lock_guard<std::recursive_mutex> lock(host.mutex_);
  // A null pointer with count 0 is accepted and makes an empty string; a negative count, or null
  // with a positive one, is recorded as an error.
  if (count < 0 || (bytes == nullptr && count > 0)) {
    host.errors_.push_back("VRIXBuildString with a bad count");
    return nullptr;
  }
  return host.MakeString(std::string_view(bytes ? bytes : "", count));
}

void Host::LockString(HostString s) {
  Host &host = Get();
  std::lock_guard<std::recursive_mutex> lock(host.mutex_);
  if (host.Known(s, "VRIXLockString"))
    reinterpret_cast<StringRecord *>(s)->references++;
}

void Host::UnlockString(HostString s) { Get().Unlock(s); }

// The cursor record holds the state pointer and its own copy of the callbacks. It lives until
// ForgetCursor or the host's destructor deletes it.
void *Host::CursorFromDBCursor(void *state, void *definition) {
  auto *cursor = new CursorRecord{state, ReadCursorSlots(definition)};
  Host &host = Get();
  std::lock_guard<std::recursive_mutex> lock(host.mutex_);
  host.cursors_.insert(cursor);
  return cursor;
}

void Host::ForgetCursor(CursorRecord *cursor) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  cursors_.erase(cursor);
  delete cursor;
}

bool Cursor::Next() { return Definition().next_row(State()) != 0; }

int32_t Cursor::ColumnCount() { return Definition().column_count(State()); }

// A non-null handle comes with a reference that the caller must release, as ColumnName does.
HostString Cursor::ColumnNameHandle(int32_t column) {
  if (!Definition().column_name) return nullptr;
  return Definition().column_name(State(), column);
}

// No value means the plug-in gave no name, which differs from an empty name. The text is copied
// before Unlock, which may free the string.
std::optional<std::string> Cursor::ColumnName(int32_t column) {
  HostString name = ColumnNameHandle(column);
  if (!name) return std::nullopt;
  std::string text = Host::Get().Text(name);
  Host::Get().Unlock(name);
  return text;
}

// The callback writes into locals rather than into the returned struct:
// reading back the struct's narrow fields as one word would stall.
Value Cursor::ColumnValue(int32_t column) {
  // These starting values are what the caller gets if the callback writes nothing: null bytes,
  // type 0, length 0.
  const char *bytes = nullptr;
  unsigned char type = 0;
  int32_t length = 0;
  Definition().column_value(State(), column, &bytes, &type, &length);
  return Value{bytes, type, length};
}

// The column count is asked once per row. The strings own their characters, so the row stays valid
// after the cursor moves on.
std::vector<std::string> Cursor::Row() {
  std::vector<std::string> row;
  for (int32_t i = 0, n = ColumnCount(); i < n; i++)
    row.push_back(ColumnValue(i).Text());
  return row;
}

void Cursor::Close() {
  if (!record_) return;
  // The callback runs first because its address and the state are both read from the record that
  // ForgetCursor deletes. The plug-in must still be loaded here. Clearing record_ makes a second
  // Close do nothing.
  record_->slots.close(record_->state);
  Host::Get().ForgetCursor(record_);
  record_ = nullptr;
}

std::unique_ptr<Plugin> Plugin::Load(const std::string &path,
                                     std::string *error) {
  return Load(path, Options{}, error);
}

std::unique_ptr<Plugin> Plugin::Load(const std::string &path,
                                     const Options &options,
                                     std::string *error) {
  namespace fs = std::filesystem;
  // Owned from the start, so each early return below runs the destructor, which undoes whatever
  // was done so far. On failure the reason goes to *error, which must not be null.
  std::unique_ptr<Plugin> plugin(new Plugin);
  plugin->loaded_path_ = path;
  if (options.private_copy) {
    // A copy under a new name loads as a new library with its own statics.
    static std::atomic<int> serial{0};
    // In process 4242 the first copy of dbfcursor.so is named vrix-plugin-4242-0-dbfcursor.so and
    // the next starts vrix-plugin-4242-1; the serial keeps copies within one process apart.
    fs::path copy = fs::temp_directory_path() /
                    ("vrix-plugin-" + std::to_string(ProcessId()) + "-" +
                     std::to_string(serial++) + "-" +
                     fs::path(path).filename().string());
    std::error_code ec;
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + path + ": " + ec.message();
      return nullptr;
    }
    plugin->loaded_path_ = copy.string();
    // Set only once loaded_path_ names the copy; earlier, the destructor would delete the caller's
    // own file.
    plugin->remove_copy_ = true;
  }
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(plugin->loaded_path_.c_str());
  plugin->library_ = module;
  std::string why = module ? "no VRIXPluginMain"
                           : "LoadLibrary failed with error " +
                                 std::to_string(GetLastError());
  if (module)
    // Through void (*)(): GetProcAddress's FARPROC has a signature of its own.
    plugin->main_ = reinterpret_cast<void (*)(HostEntryResolver)>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "VRIXPluginMain")));
#else
  // RTLD_NOW makes an unresolved function fail here rather than at its first call. RTLD_LOCAL
  // keeps the plug-in's symbols from serving libraries loaded later, as each plug-in defines the
  // same names.
  plugin->library_ = dlopen(plugin->loaded_path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin->library_)
    plugin->main_ = reinterpret_cast<void (*)(HostEntryResolver)>(
        dlsym(plugin->library_, "VRIXPluginMain"));
  std::string why = plugin->library_ ? "no VRIXPluginMain" : dlerror();
  // dlerror's text starts with the path, which the message gives already.
  const std::string named = plugin->loaded_path_ + ": ";
  if (why.compare(0, named.size(), named) == 0) why.erase(0, named.size());
#endif
  if (!plugin->library_ || !plugin->main_) {
    *error = "cannot load " + path + ": " + why;
    return nullptr;
  }
  if (options.call_main) plugin->CallMain(Host::Resolver());
  return plugin;
}

// Unloads before deleting the copy, because Windows refuses to delete a loaded library. Cursors
// must be closed earlier, since their callbacks are code in this library.
Plugin::~Plugin() {
  if (library_) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(library_));
#else
    dlclose(library_);
#endif
  }
  if (remove_copy_) {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(loaded_path_, ec);
  }
}

// The host's lists are shared by all plug-ins, so the last element is this plug-in's only if the
// list grew during main_. With a null resolver nothing grows and the fields keep their values.
void Plugin::CallMain(HostEntryResolver resolver) {
  Host &host = Host::Get();
  size_t versions = host.versions.size();
  size_t cursors = host.cursor_definitions.size();
  size_t methods = host.method_definitions.size();
  main_(resolver);
  if (host.versions.size() > versions) version_ = host.versions.back();
  if (host.cursor_definitions.size() > cursors)
    cursor_ = host.cursor_definitions.back();
  if (host.method_definitions.size() > methods) {
    method_ = host.method_definitions.back();
    method_record_ = ReadMethod(method_);
  }
}

DatabaseCursor Plugin::OpenItem(FolderItem item) {
  return method_record_.function ? method_record_.function(item) : nullptr;
}

DatabaseCursor Plugin::Open(const std::string &path) {
  Host &host = Host::Get();
  // The path string and the item live only for this call: the string starts with one reference,
  // dropped once the method has returned.
  FolderItemRecord item{host.MakeString(path)};
  DatabaseCursor cursor = OpenItem(&item);
  host.Unlock(item.path);
  return cursor;
}

std::unique_ptr<Cursor> Plugin::OpenCursor(const std::string &path) {
  DatabaseCursor cursor = Open(path);
  return cursor ? std::make_unique<Cursor>(cursor) : nullptr;
}

std::string ExecutableDir() {
#if defined(_WIN32)
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string self(buffer, n);
#else
  std::error_code ec;
  // If the link cannot be read the path is empty, and PluginPath then gives a bare file name.
  std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
#endif
  return std::filesystem::path(self).parent_path().string();
}

std::string PluginFileName(const std::string &name) {
#if defined(_WIN32)
  return name + ".dll";
#else
  return name + ".so";
#endif
}

// For a program at /opt/t/run, the name dbfcursor gives /opt/t/dbfcursor.so: plug-ins are looked
// for beside the executable, whatever the current directory.
std::string PluginPath(const std::string &name) {
  return (std::filesystem::path(ExecutableDir()) / PluginFileName(name))
      .string();
}

std::unique_ptr<Plugin> LoadPlugin(const std::string &name,
                                   const Plugin::Options &options,
                                   std::string *error) {
  return Plugin::Load(PluginPath(name), options, error);
}

}  // namespace inprocess
