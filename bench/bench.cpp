// vrix_bench: full scans of generated files through the plug-ins, loaded
// and driven by the in-process host exactly as the host application does, timed
// in the same process against two costs no plug-in can remove: the read
// floor (the same file read forward in 8192-byte _lread calls that touch
// nothing) and the replay (a do-nothing cursor handing the host the same
// values, row by row in file order, through the same callbacks and
// copies); beside them the design's floor,
// a stand-in cursor that makes the plug-in's reads and hands out its
// values without looking at a byte; and the peak memory of a scan of a
// small and a large file. Builds for Linux and for Windows (run under Wine
// on Linux).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../host/cursor_open.h"
#include "../platform/lfile.h"
#include "generate.h"
#include "inprocess_host.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: vrix_bench [--dir=DIR] [--mb=N] [--rounds=N] [--reuse]\n"
    "                  [--strings] [--summary=FILE]\n"
    "       vrix_bench --generate [--dir=DIR] [--mb=N]\n"
    "       vrix_bench --scan=FILE\n"
    "\n"
    "Writes the benchmark files (N MB each, default 64, and 1 MB ones) in\n"
    "DIR (default: files/ in the build folder), then times the read floor,\n"
    "a full scan, the replay and the design-floor stand-in of each file in\n"
    "N interleaved rounds\n"
    "(default 7), and prints the medians and the peak memory of a scan.\n"
    "--reuse scans the files already in DIR (written by an earlier run,\n"
    "such as the other platform's) instead of writing them. --summary\n"
    "also writes the figures to FILE as tab-separated columns under a line\n"
    "of their names. --strings makes the host take each value into a\n"
    "string object of its own instead of copying it to one buffer.\n"
    "--generate only writes the files; --scan makes one\n"
    "full scan of FILE and prints the peak memory of its process in KB.\n";

struct Options {
  std::string dir =
      (fs::path(inprocess::ExecutableDir()).parent_path() / "files").string();
  uint64_t mb = 64;
  int rounds = 7;
  bool generate_only = false;
  bool reuse = false;
  std::string scan_file;
  std::string summary_file;
};

// What one full scan saw.
struct ScanCount {
  uint64_t rows = 0;
  uint64_t values = 0;
  uint64_t value_bytes = 0;
};


// Seconds since an arbitrary start.
double Now() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Reads the file forward in 8192-byte _lread calls; the bytes read.
uint64_t ReadFloor(const std::string &path) {
  static unsigned char buffer[8192];
  HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) return 0;
  uint64_t total = 0;
  for (;;) {
    UINT got = _lread(file, buffer, sizeof buffer);
    if (got == 0 || got == static_cast<UINT>(HFILE_ERROR)) break;
    total += got;
  }
  _lclose(file);
  return total;
}

// Where each value is copied, as the host copies it into its own string.
unsigned char g_scratch[1 << 16];
// Whether the host takes each value into a string object of its own
// instead (--strings).
bool g_value_strings = false;

// Takes a value as the host does: a copy into the scratch buffer, after
// the row's values before it (*at bytes); with --strings, into a string
// object of its own, for a value longer than the object's own room (15
// bytes in libstdc++) a heap allocation and its release, as a host whose
// strings are heap objects pays. That string goes to an empty asm
// statement, so the compiler cannot leave it out.
void TakeValue(const char *bytes, int32_t length, size_t *at) {
  if (g_value_strings) {
    std::string value(bytes, static_cast<size_t>(length));
    __asm__ volatile("" : : "r"(value.data()) : "memory");
    return;
  }
  if (*at + static_cast<size_t>(length) > sizeof g_scratch) *at = 0;
  memcpy(g_scratch + *at, bytes, static_cast<size_t>(length));
  *at += static_cast<size_t>(length);
}


// The two hosts timed: one that takes every value of a row, and one that
// takes the first of every ten columns only, as a program reading a few
// columns of a wide table does.
struct HostKind {
  int32_t every;       // takes columns 0, every, 2 * every, ...
  const char *suffix;  // added to the file's line in the tables
};
const HostKind kHostKinds[] = {{1, ""}, {10, ", one column in ten"}};

// Asks the cursor for every value of every row, or one column in every
// `every`, through the definition's slots, as the host does, taking each
// (TakeValue).
void ScanCursor(const inprocess::CursorSlots &d, void *state, int32_t every,
                ScanCount *n) {
  *n = ScanCount{};
  while (d.next_row(state)) {
    size_t at = 0;
    for (int32_t i = 0, count = d.column_count(state); i < count; i += every) {
      const char *bytes;
      unsigned char type;
      int32_t length;
      d.column_value(state, i, &bytes, &type, &length);
      TakeValue(bytes, length, &at);
      n->value_bytes += static_cast<size_t>(length);
      n->values++;
    }
    n->rows++;
  }
}

// Opens the file through the plug-in and scans it, taking one column in
// every `every`.
bool Scan(inprocess::Plugin &plugin, const std::string &path, int32_t every,
          ScanCount *n) {
  auto cursor = plugin.OpenCursor(path);
  if (!cursor) return false;
  ScanCursor(cursor->Definition(), cursor->State(), every, n);
  return true;
}

// Where each row lies in the file and each value in its row, as the
// plug-in gives them: what the design-floor stand-in below needs to make
// the plug-in's reads and hand out the same values from its own buffer.
struct RowLayout {
  uint32_t first_row = 0;        // offset of the first row or record
  uint32_t lead = 0;             // bytes of a row before its first value
  std::vector<uint32_t> passed;  // bytes passed before each row: deleted
                                 // records, empty lines
  std::vector<uint16_t> spans;   // each row's bytes, its line end included
  std::vector<uint16_t> offsets; // each value's first byte in its row
};

// A cursor of the benchmark's own that replays a file's values: as many
// rows as the file has, each with the column count and value lengths the
// plug-in gave, in file order. It does no scanning, so a scan of it times
// the host's side alone: the calls through the slots and the copies. Its
// values all point at the start of a buffer as large as a plug-in's.
struct Replay {
  std::vector<uint8_t> counts;    // values of each row
  std::vector<uint16_t> lengths;  // of every value, row after row
  RowLayout layout;               // for the stand-in below
  size_t next_row = 0;
  size_t first_value = 0;  // of the current row in lengths
  int32_t count = 0;       // values of the current row
  unsigned char bytes[8192] = {};
};

// The replay state behind a callback's state pointer.
Replay *ReplayOf(void *state) { return static_cast<Replay *>(state); }

// Starts the replay again from the first row.
void Rewind(Replay *r) {
  r->next_row = r->first_value = 0;
  r->count = 0;
}

unsigned char ReplayNextRow(void *state) {
  Replay *r = ReplayOf(state);
  if (r->next_row == r->counts.size()) return 0;
  r->first_value += static_cast<size_t>(r->count);
  r->count = r->counts[r->next_row++];
  return 1;
}

int32_t ReplayColumnCount(void *state) { return ReplayOf(state)->count; }

void ReplayColumnValue(void *state, int32_t column, const char **value,
                       unsigned char *type, int32_t *length) {
  Replay *r = ReplayOf(state);
  if (column < 0 || column >= r->count)
    return WriteColumnValue(nullptr, 0, 0, value, type, length);
  WriteColumnValue(reinterpret_cast<const char *>(r->bytes), ColumnTypeText,
                   r->lengths[r->first_value + static_cast<size_t>(column)],
                   value, type, length);
}

// The definition of one of the benchmark's own cursors, which the host
// only reads rows and values from.
constexpr DBCursorDefinition ReadOnlyDefinition(CursorColumnCountFn column_count,
                                                CursorColumnValueFn column_value,
                                                CursorNextRowFn next_row) {
  return {.version = 0,
          .reserved = 0,
          .close = nullptr,
          .column_count = column_count,
          .column_name = nullptr,
          .slot3 = nullptr,
          .column_value = column_value,
          .slot5 = nullptr,
          .next_row = next_row,
          .slots7to18 = {}};
}

const DBCursorDefinition kReplayDefinition =
    ReadOnlyDefinition(ReplayColumnCount, ReplayColumnValue, ReplayNextRow);

// Where a value lies from its row's first value on: a row's values lie in
// order inside the row's bytes in the plug-in's buffer. 0 for one that
// does not (an empty value may point anywhere).
uint16_t OffsetInRow(const char *first, const char *value) {
  const ptrdiff_t offset = value - first;
  return offset > 0 && offset < 8192 ? static_cast<uint16_t>(offset) : 0;
}

// Keeps the column count of every row and the length of every value the
// plug-in gives for the file, two bytes a value, a byte a row, and where
// each value lies in its row.
bool CaptureReplay(inprocess::Plugin &plugin, const std::string &path,
                   Replay *r) {
  auto cursor = plugin.OpenCursor(path);
  if (!cursor) return false;
  r->counts.clear();
  r->lengths.clear();
  r->layout.offsets.clear();
  Rewind(r);
  while (cursor->Next()) {
    const int32_t n = cursor->ColumnCount();
    if (n > UINT8_MAX) return false;
    r->counts.push_back(static_cast<uint8_t>(n));
    const char *first = n > 0 ? cursor->ColumnValue(0).bytes : nullptr;
    for (int32_t i = 0; i < n; i++) {
      const inprocess::Value v = cursor->ColumnValue(i);
      if (v.length > UINT16_MAX) return false;
      r->lengths.push_back(static_cast<uint16_t>(v.length));
      r->layout.offsets.push_back(OffsetInRow(first, v.bytes));
    }
  }
  return !r->counts.empty();
}

// The whole file, or an empty string when it cannot be read.
std::string FileBytes(const std::string &path) {
  std::string bytes;
  FILE *in = fopen(path.c_str(), "rb");
  if (!in) return bytes;
  char piece[1 << 16];
  size_t got;
  while ((got = fread(piece, 1, sizeof piece, in)) > 0) bytes.append(piece, got);
  fclose(in);
  return bytes;
}

// Adds a row of span bytes, after the *passed bytes since the row before.
void AddRow(RowLayout *l, uint64_t *passed, uint64_t span) {
  l->passed.push_back(static_cast<uint32_t>(*passed));
  l->spans.push_back(static_cast<uint16_t>(span));
  *passed = 0;
}

// The rows of a generated dBase table: whole records from the header's
// length on (bytes 8-9, the record length at 10-11), those flagged '*'
// passed.
void LayOutRecords(const std::string &bytes, RowLayout *l) {
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  if (bytes.size() < 32) return;
  const uint32_t header = u16(8), record = u16(10);
  l->first_row = header;
  l->lead = 1;  // the deletion flag
  uint64_t passed = 0;
  for (size_t at = header; record > 0 && at + record <= bytes.size(); at += record)
    if (bytes[at] == '*') passed += record;
    else AddRow(l, &passed, record);
}

// The rows of a generated CSV file: its non-empty lines, each with its LF.
void LayOutLines(const std::string &bytes, RowLayout *l) {
  uint64_t passed = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    if (end - at == 1 && bytes[at] == '\n') passed += 1;
    else AddRow(l, &passed, end - at);
    at = end;
  }
}

// Whether each row's values, as the replay keeps them, lie inside the row.
bool ValuesInsideRows(const Replay &r) {
  size_t v = 0;
  for (size_t row = 0; row < r.counts.size(); row++)
    for (int i = 0; i < r.counts[row]; i++, v++)
      if (r.layout.lead + r.layout.offsets[v] + r.lengths[v] > r.layout.spans[row])
        return false;
  return true;
}

// Where the rows of the file lie, the rows the plug-in gave; false when
// the file holds other rows than r's.
bool LayOutRows(const std::string &path, bool dbf, Replay *r) {
  RowLayout &l = r->layout;
  l.passed.clear();
  l.spans.clear();
  const std::string bytes = FileBytes(path);
  if (dbf) LayOutRecords(bytes, &l);
  else LayOutLines(bytes, &l);
  return l.spans.size() == r->counts.size() && ValuesInsideRows(*r);
}

// The design's floor: a cursor of the benchmark's own that makes the
// plug-in's reads, through an 8192-byte buffer compacted and refilled in
// its free tail as the plug-in's is, and hands the host the same values,
// each where it lies in its row in that buffer, without looking at a
// byte. Timed through the same loop, it is what any plug-in of this
// design costs: its reads, its compactions and the host's side.
struct StandIn {
  const Replay *rows;
  HFILE file;
  unsigned char *bytes;  // 8192, as the plug-in's buffer
  uint32_t scan = 0, fill = 0;
  size_t next_row = 0, first_value = 0;
  int32_t count = 0;
  const char *row = nullptr;  // the current row's first value
};

StandIn *StandInOf(void *state) { return static_cast<StandIn *>(state); }

// Moves the unread bytes to the front and reads into the free tail, all
// of it in one _lread; false at the end of the file or on a failed read.
bool Refill(StandIn *s) {
  memmove(s->bytes, s->bytes + s->scan, s->fill - s->scan);
  s->fill -= s->scan;
  s->scan = 0;
  const UINT got = _lread(s->file, s->bytes + s->fill, 8192 - s->fill);
  if (got == 0 || got == static_cast<UINT>(HFILE_ERROR)) return false;
  s->fill += got;
  return true;
}

// Passes n bytes, refilling as they run out; false when the file ends.
bool Pass(StandIn *s, uint32_t n) {
  while (n > s->fill - s->scan) {
    n -= s->fill - s->scan;
    s->scan = s->fill;
    if (!Refill(s)) return false;
  }
  s->scan += n;
  return true;
}

unsigned char StandInNextRow(void *state) {
  StandIn *s = StandInOf(state);
  const RowLayout &l = s->rows->layout;
  if (s->next_row == l.spans.size() || !Pass(s, l.passed[s->next_row]))
    return 0;
  const uint32_t span = l.spans[s->next_row];
  while (span > s->fill - s->scan)
    if (!Refill(s)) return 0;
  s->row = reinterpret_cast<const char *>(s->bytes) + s->scan + l.lead;
  s->scan += span;
  s->first_value += static_cast<size_t>(s->count);
  s->count = s->rows->counts[s->next_row++];
  return 1;
}

int32_t StandInColumnCount(void *state) { return StandInOf(state)->count; }

void StandInColumnValue(void *state, int32_t column, const char **value,
                        unsigned char *type, int32_t *length) {
  StandIn *s = StandInOf(state);
  if (column < 0 || column >= s->count)
    return WriteColumnValue(nullptr, 0, 0, value, type, length);
  const size_t v = s->first_value + static_cast<size_t>(column);
  WriteColumnValue(s->row + s->rows->layout.offsets[v], ColumnTypeText,
                   s->rows->lengths[v], value, type, length);
}

const DBCursorDefinition kStandInDefinition =
    ReadOnlyDefinition(StandInColumnCount, StandInColumnValue, StandInNextRow);

// Opens the file as the plug-in does, with a zeroed 8192-byte buffer and
// one first read, and scans the stand-in over it, one column in every `every`.
bool ScanStandIn(const std::string &path, const Replay &rows, int32_t every,
                 ScanCount *n) {
  StandIn s{};
  s.rows = &rows;
  s.file = _lopen(path.c_str(), OF_READ);
  if (s.file == HFILE_ERROR) return false;
  s.bytes = static_cast<unsigned char *>(calloc(1, 8192));
  const bool ok = s.bytes && Refill(&s) && Pass(&s, rows.layout.first_row);
  if (ok) ScanCursor(inprocess::ReadCursorSlots(&kStandInDefinition), &s, every, n);
  free(s.bytes);
  _lclose(s.file);
  return ok;
}

// Loads a plug-in from beside this executable, or exits.
std::unique_ptr<inprocess::Plugin> PluginOrExit(const std::string &name) {
  std::string error;
  auto plugin = inprocess::LoadPlugin(
      name, inprocess::Plugin::Options{.call_main = true, .private_copy = false},
      &error);
  if (!plugin) {
    fprintf(stderr, "vrix_bench: %s\n", error.c_str());
    exit(1);
  }
  return plugin;
}

// The plug-in a file's name calls for.
const char *PluginFor(const std::string &path) {
  return fs::path(path).extension() == ".dbf" ? "dbfcursor" : "csvcursor";
}

#if defined(_WIN32)
// Peak working set of this process, in KB.
long PeakMemoryOfSelf() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    return -1;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

// Runs this program with one argument; what it printed, or false when it
// could not run or failed.
bool RunSelf(const std::string &arg, std::string *out) {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = "\"" + std::string(self, n) + "\" \"" + arg + "\"";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE from_child, to_parent;
  if (!CreatePipe(&from_child, &to_parent, &inherit, 0)) return false;
  SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = to_parent;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr,
                                TRUE, 0, nullptr, nullptr, &startup, &child);
  CloseHandle(to_parent);
  char buffer[256];
  DWORD got;
  while (started && ReadFile(from_child, buffer, sizeof buffer, &got, nullptr) &&
         got > 0)
    out->append(buffer, got);
  CloseHandle(from_child);
  if (!started) return false;
  DWORD status = 1;
  WaitForSingleObject(child.hProcess, INFINITE);
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return status == 0;
}
#else
// Peak resident memory of this process, in KB: VmHWM, which counts this
// program's own memory only, not the parent's it was forked from.
long PeakMemoryOfSelf() {
  FILE *status = fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, status))
    if (strncmp(line, "VmHWM:", 6) == 0) kb = atol(line + 6);
  fclose(status);
  return kb;
}

// Runs this program with one argument; what it printed, or false when it
// could not run or failed.
bool RunSelf(const std::string &arg, std::string *out) {
  std::string self = fs::read_symlink("/proc/self/exe").string();
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    execl(self.c_str(), self.c_str(), arg.c_str(),
          static_cast<char *>(nullptr));
    _exit(127);
  }
  close(pipe_ends[1]);
  char buffer[256];
  ssize_t got;
  while (pid > 0 && (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
    out->append(buffer, static_cast<size_t>(got));
  close(pipe_ends[0]);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}
#endif

// Peak memory, in KB, of a process of its own that scans the file; -1
// when it failed.
long PeakMemoryOfScan(const std::string &path) {
  std::string out;
  if (!RunSelf("--scan=" + path, &out)) return -1;
  return atol(out.c_str());
}

// The platform this build runs on and the plug-ins it loads, with the
// mask path VRIX_MASK_PATH gives plug-ins built to read it.
std::string PlatformName() {
#if defined(_WIN32)
  std::string name = sizeof(void *) == 4 ? "32-bit Windows DLLs"
                                         : "64-bit Windows DLLs";
  // Wine's ntdll exports its version; Windows' does not.
  FARPROC version =
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version");
  if (version)
    name += std::string(" under Wine ") +
            reinterpret_cast<const char *(*)()>(
                reinterpret_cast<void *>(version))();
#elif defined(__aarch64__)
  std::string name = "Linux ARM64 .so";
#elif defined(__x86_64__)
  std::string name = "Linux x86-64 .so";
#else
  std::string name = "this platform's plug-ins";
#endif
  if (const char *path = getenv("VRIX_MASK_PATH"))
    name += std::string(", ") + path + " path";
  return name;
}

// The path of a kind's file of the given size in MB.
std::string FilePath(const Options &o, const bench::FileKind &kind,
                     uint64_t mb) {
  return (fs::path(o.dir) / (std::to_string(mb) + "mb-" + kind.name)).string();
}

// Writes every kind's file of the given size, or with --reuse checks that
// it is there; exits on failure.
void GenerateAll(const Options &o, uint64_t mb) {
  fs::create_directories(o.dir);
  for (const bench::FileKind &kind : bench::FileKinds()) {
    std::string path = FilePath(o, kind, mb);
    if (o.reuse && !fs::exists(path)) {
      fprintf(stderr, "vrix_bench: %s is missing (run without --reuse)\n",
              path.c_str());
      exit(1);
    }
    if (!o.reuse && !bench::GenerateFile(kind, path, mb << 20)) {
      fprintf(stderr, "vrix_bench: cannot write %s\n", path.c_str());
      exit(1);
    }
  }
}


// The median of the values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One kind's timings under one host, a value per round.
struct Timing {
  const bench::FileKind *kind = nullptr;
  const HostKind *host = nullptr;
  std::vector<double> floor_seconds;
  std::vector<double> scan_seconds;
  std::vector<double> replay_seconds;
  std::vector<double> stand_in_seconds;
  uint64_t file_bytes = 0;
  ScanCount count;
};

// The medians of one kind's timings and what follows from them.
struct Figures {
  double floor, scan, replay, stand_in;  // seconds
  double ratio;                // scan / (floor + replay)
  double stand_in_ratio;       // stand-in / (floor + replay)
  double own_ns_per_byte;      // (scan - floor - replay) per byte
};

// The most scan / (floor + replay) may be for each file on the platforms
// that have targets: Linux x86-64 and the 32-bit DLLs.
struct FileTarget {
  const char *file;
  double linux_x64, win32;
};
const FileTarget kTargets[] = {
    {"mixed20.dbf", 1.06, 1.15}, {"narrow254.dbf", 1.10, 1.20}, {"plain.csv", 1.10, 1.12},
    {"quoted.csv", 1.35, 1.45},  {"long.csv", 1.20, 1.15},
};

// The target of the timing on this build's platform, or 0 where it has
// none: the host taking one column in ten has none, its figures are held
// against the code before.
double TargetOf(const Timing &t) {
  if (t.host->every != 1) return 0;
  for (const FileTarget &target : kTargets) {
    if (strcmp(target.file, t.kind->name) != 0) continue;
#if defined(__linux__) && defined(__x86_64__)
    return target.linux_x64;
#elif defined(_WIN32) && !defined(_WIN64)
    return target.win32;
#endif
  }
  return 0;
}

Figures FiguresOf(const Timing &t) {
  Figures f;
  f.floor = Median(t.floor_seconds);
  f.scan = Median(t.scan_seconds);
  f.replay = Median(t.replay_seconds);
  f.stand_in = Median(t.stand_in_seconds);
  f.ratio = f.scan / (f.floor + f.replay);
  f.stand_in_ratio = f.stand_in / (f.floor + f.replay);
  f.own_ns_per_byte = (f.scan - f.floor - f.replay) * 1e9 / t.file_bytes;
  return f;
}

// Times the design-floor stand-in over one kind's file once; exits when
// it hands out other values than the plug-in.
void TimeStandIn(const std::string &path, const Replay &rows, Timing *t) {
  ScanCount n;
  const double start = Now();
  const bool ok = ScanStandIn(path, rows, t->host->every, &n);
  t->stand_in_seconds.push_back(Now() - start);
  if (!ok || n.values != t->count.values || n.value_bytes != t->count.value_bytes) {
    fprintf(stderr, "vrix_bench: the stand-in over %s gave other values\n",
            path.c_str());
    exit(1);
  }
}

// Times floor, scan, replay and stand-in of one kind's file under t's
// host, in that
// order, once.
void TimeRound(inprocess::Plugin &plugin, const std::string &path,
               Replay *replay, Timing *t) {
  double start = Now();
  t->file_bytes = ReadFloor(path);
  double floor_end = Now();
  if (!Scan(plugin, path, t->host->every, &t->count)) {
    fprintf(stderr, "vrix_bench: cannot open %s\n", path.c_str());
    exit(1);
  }
  double scan_end = Now();
  Rewind(replay);
  ScanCount replayed;
  ScanCursor(inprocess::ReadCursorSlots(&kReplayDefinition), replay,
             t->host->every, &replayed);
  double replay_end = Now();
  if (replayed.values != t->count.values) {
    fprintf(stderr, "vrix_bench: the replay of %s gave other values\n",
            path.c_str());
    exit(1);
  }
  t->floor_seconds.push_back(floor_end - start);
  t->scan_seconds.push_back(scan_end - floor_end);
  t->replay_seconds.push_back(replay_end - scan_end);
  TimeStandIn(path, *replay, t);
}

const char kWhatTheFiguresMean[] =
    "floor:  the file read forward in 8192-byte _lread calls that touch\n"
    "        nothing: the reads no plug-in can do without.\n"
    "replay: a do-nothing cursor handing the host the same rows (each row's\n"
    "        column count and value lengths, the whole file in file order)\n"
    "        through the same callbacks and copies: the host's own cost.\n"
    "scan:   the plug-in opening the file and the host taking every value\n"
    "        of every row, copying each out; a line \"one column in ten\"\n"
    "        is a host taking columns 0, 10, 20... only (its replay and\n"
    "        stand-in too).\n"
    "stand-in: the design's floor, a cursor that makes the plug-in's reads\n"
    "        (its 8192-byte buffer, compacted and refilled in its free tail)\n"
    "        and hands the host the same values from that buffer, with no\n"
    "        scanning: what any plug-in of this design costs.\n"
    "scan / (floor + replay): what the plug-in costs beyond its reads and\n"
    "        the host's calls; 1.00 is a plug-in that takes no other time.\n"
    "stand-in / (floor + replay): the same for the stand-in, the least this\n"
    "        design allows.\n"
    "own ns/byte: (scan - floor - replay) per byte of the file, the\n"
    "        plug-in's own time past read and host.\n"
    "Each time is the median of the rounds; each round times all four.\n";

// Writes the figures as tab-separated columns under a line of their
// names, for scripts that join runs; exits when it cannot.
void WriteSummary(const std::string &path, const std::vector<Timing> &timings) {
  FILE *out = fopen(path.c_str(), "wb");  // LF line ends on Windows too
  if (!out) {
    fprintf(stderr, "vrix_bench: cannot write %s\n", path.c_str());
    exit(1);
  }
  fprintf(out,
          "platform\tfile\twhat\tbytes\trows\tfloor_s\treplay_s\tscan_s"
          "\tscan_over_floor_replay\town_ns_per_byte\ttarget\tstand_in_s"
          "\tstand_in_over_floor_replay\n");
  for (const Timing &t : timings) {
    const Figures f = FiguresOf(t);
    fprintf(out,
            "%s\t%s\t%s%s\t%llu\t%llu\t%.6f\t%.6f\t%.6f\t%.3f\t%.3f\t%.2f"
            "\t%.6f\t%.3f\n",
            PlatformName().c_str(), t.kind->name, t.kind->what, t.host->suffix,
            static_cast<unsigned long long>(t.file_bytes),
            static_cast<unsigned long long>(t.count.rows), f.floor,
            f.replay, f.scan, f.ratio, f.own_ns_per_byte, TargetOf(t),
            f.stand_in, f.stand_in_ratio);
  }
  fclose(out);
}

// The own time per byte of the named kind's full scan in the figures.
double OwnTimeOf(const std::vector<Timing> &timings, const char *name) {
  for (const Timing &t : timings)
    if (strcmp(t.kind->name, name) == 0 && t.host->every == 1)
      return FiguresOf(t).own_ns_per_byte;
  return 0;
}

// Prints the throughput table from the timings.
void PrintThroughput(const Options &o, const std::vector<Timing> &timings) {
  printf("%s: %llu MB files, median of %d interleaved rounds%s\n\n%s\n",
         PlatformName().c_str(), static_cast<unsigned long long>(o.mb),
         o.rounds, g_value_strings ? ", each value taken into a string" : "",
         kWhatTheFiguresMean);
  printf("| file | floor MB/s | replay MB/s | scan MB/s | rows/s "
         "| scan / (floor + replay) | own ns/byte | target "
         "| stand-in MB/s | stand-in / (floor + replay) |\n");
  printf("|---|---:|---:|---:|---:|---:|---:|---|---:|---:|\n");
  for (const Timing &t : timings) {
    const Figures f = FiguresOf(t);
    const double mb = t.file_bytes / 1048576.0;
    const double target = TargetOf(t);
    char goal[32] = "-";
    if (target > 0)
      snprintf(goal, sizeof goal, "<= %.2f %s", target,
               f.ratio <= target ? "met" : "NOT met");
    printf("| %s%s | %.0f | %.0f | %.0f | %.3g | %.2f | %.2f | %s | %.0f | %.2f |\n",
           t.kind->what, t.host->suffix, mb / f.floor, mb / f.replay, mb / f.scan,
           t.count.rows / f.scan, f.ratio, f.own_ns_per_byte, goal,
           mb / f.stand_in, f.stand_in_ratio);
  }
  const double plain = OwnTimeOf(timings, "plain.csv");
  const double quoted = OwnTimeOf(timings, "quoted.csv");
  printf("\nThe quoted CSV file's own time per byte is %.2f times the "
         "unquoted one's\n(target: at most 1.5, %s).\n",
         quoted / plain, quoted <= 1.5 * plain ? "met" : "NOT met");
}

// Times every kind under each host in interleaved rounds (each round
// takes floor, scan and replay of every file and host in turn) and prints
// the medians.
void RunThroughput(const Options &o) {
  auto dbf = PluginOrExit("dbfcursor");
  auto csv = PluginOrExit("csvcursor");
  const auto &kinds = bench::FileKinds();
  std::vector<Timing> timings;
  std::vector<std::unique_ptr<Replay>> replays;  // one per kind
  for (size_t k = 0; k < kinds.size(); k++) {
    inprocess::Plugin &plugin = kinds[k].dbf ? *dbf : *csv;
    std::string path = FilePath(o, kinds[k], o.mb);
    replays.push_back(std::make_unique<Replay>());
    if (!CaptureReplay(plugin, path, replays[k].get())) {
      fprintf(stderr, "vrix_bench: no rows to replay in %s\n", path.c_str());
      exit(1);
    }
    if (!LayOutRows(path, kinds[k].dbf, replays[k].get())) {
      fprintf(stderr, "vrix_bench: %s holds other rows than the plug-in gave\n",
              path.c_str());
      exit(1);
    }
    for (const HostKind &host : kHostKinds) {
      Timing t;
      t.kind = &kinds[k];
      t.host = &host;
      TimeRound(plugin, path, replays[k].get(), &t);  // warms up
      Timing fresh;
      fresh.kind = t.kind;
      fresh.host = t.host;
      timings.push_back(fresh);
    }
  }
  for (int round = 0; round < o.rounds; round++)
    for (size_t i = 0; i < timings.size(); i++) {
      const size_t k = i / std::size(kHostKinds);
      TimeRound(kinds[k].dbf ? *dbf : *csv, FilePath(o, kinds[k], o.mb),
                replays[k].get(), &timings[i]);
    }
  PrintThroughput(o, timings);
  if (!o.summary_file.empty()) WriteSummary(o.summary_file, timings);
}

// Peak memory of one scan of each kind at 1 MB and at the full size.
void RunMemory(const Options &o) {
#if defined(_WIN32)
  const char *measure = "peak working set";
#else
  const char *measure = "peak resident memory (VmHWM)";
#endif
  printf("\nPeak memory of a process that scans one file: %s\n\n", measure);
  printf("| file | 1 MB file | %llu MB file | growth |\n",
         static_cast<unsigned long long>(o.mb));
  printf("|---|---:|---:|---:|\n");
  for (const bench::FileKind &kind : bench::FileKinds()) {
    long small = PeakMemoryOfScan(FilePath(o, kind, 1));
    long large = PeakMemoryOfScan(FilePath(o, kind, o.mb));
    printf("| %s | %ld KB | %ld KB | %+ld KB |\n", kind.what, small, large,
           large - small);
  }
}

// Parses the command line; false on a bad option.
bool ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg.rfind("--dir=", 0) == 0) {
      o->dir = arg.substr(6);
    } else if (arg.rfind("--mb=", 0) == 0) {
      o->mb = strtoull(arg.c_str() + 5, nullptr, 10);
    } else if (arg.rfind("--rounds=", 0) == 0) {
      o->rounds = atoi(arg.c_str() + 9);
    } else if (arg == "--reuse") {
      o->reuse = true;
    } else if (arg == "--strings") {
      g_value_strings = true;
    } else if (arg == "--generate") {
      o->generate_only = true;
    } else if (arg.rfind("--scan=", 0) == 0) {
      o->scan_file = arg.substr(7);
    } else if (arg.rfind("--summary=", 0) == 0) {
      o->summary_file = arg.substr(10);
    } else {
      return false;
    }
  }
  return o->mb > 0 && o->rounds > 0;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    fputs(kUsage, stderr);
    return 2;
  }
  if (!o.scan_file.empty()) {
    ScanCount n;
    auto plugin = PluginOrExit(PluginFor(o.scan_file));
    if (!Scan(*plugin, o.scan_file, 1, &n)) return 1;
    printf("%ld\n", PeakMemoryOfSelf());
    return 0;
  }
  // The 1 MB files too, which the memory measure scans: --generate writes
  // every file a later --reuse run takes.
  GenerateAll(o, o.mb);
  GenerateAll(o, 1);
  if (o.generate_only) return 0;
  RunThroughput(o);
  fflush(stdout);  // the tables so far, before the children start
  RunMemory(o);
  return 0;
}
