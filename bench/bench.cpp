// vrix_bench: full scans of generated files through the plug-ins, loaded
// and driven by the test host exactly as the host application does, timed
// against the read floor (the same file read forward in 8192-byte _lread
// calls that touch nothing) and the ceiling (a cursor that replays values
// without scanning), and the peak memory of a scan of a small and a large
// file. Builds for Linux and for Windows (run under Wine on Linux).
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

#include "../platform/lfile.h"
#include "generate.h"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: vrix_bench [--dir=DIR] [--mb=N] [--rounds=N] [--reuse]\n"
    "       vrix_bench --generate [--dir=DIR] [--mb=N]\n"
    "       vrix_bench --scan=FILE\n"
    "\n"
    "Generates the benchmark files (N MB each, default 64) in DIR (default:\n"
    "a folder under the temporary folder), then times the read floor, a\n"
    "full scan and the ceiling of each file, one after the other, in N\n"
    "rounds (default 9), and prints the medians and the peak memory of a\n"
    "scan. --reuse scans the files already in DIR (written by an earlier\n"
    "run, such as the other platform's) instead of writing them.\n"
    "--generate only writes the files; --scan makes one full scan of FILE\n"
    "and prints the peak memory of its process in KB.\n";

struct Options {
  std::string dir = (fs::temp_directory_path() / "vrix-bench").string();
  uint64_t mb = 64;
  int rounds = 9;
  bool generate_only = false;
  bool reuse = false;
  std::string scan_file;
};

// What one full scan saw.
struct ScanCount {
  uint64_t rows = 0;
  uint64_t values = 0;
  uint64_t value_bytes = 0;
};

// Where each value is copied, as the host copies it into its own string.
unsigned char g_scratch[1 << 16];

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

// Asks the cursor for every value of every row through the definition's
// slots, as the host does, copying each value into the scratch buffer.
void ScanCursor(const testhost::CursorSlots &d, void *state, ScanCount *n) {
  *n = ScanCount{};
  while (d.next_row(state)) {
    size_t at = 0;
    for (int32_t i = 0, count = d.column_count(state); i < count; i++) {
      const char *bytes;
      unsigned char type;
      int32_t length;
      d.column_value(state, i, &bytes, &type, &length);
      if (at + static_cast<size_t>(length) > sizeof g_scratch) at = 0;
      memcpy(g_scratch + at, bytes, static_cast<size_t>(length));
      at += static_cast<size_t>(length);
      n->values++;
    }
    n->value_bytes += at;
    n->rows++;
  }
}

// Opens the file through the plug-in and scans it in full.
bool Scan(testhost::Plugin &plugin, const std::string &path, ScanCount *n) {
  auto cursor = plugin.OpenCursor(path);
  if (!cursor) return false;
  ScanCursor(cursor->Definition(), cursor->State(), n);
  return true;
}

// A cursor of the benchmark's own that replays the values of a file's
// first rows, over and over, for as many rows as the file has. It does no
// scanning, so a scan of it times the host's side alone: the calls through
// the slots and the copies.
struct Replay {
  std::string bytes;                 // the values, back to back
  std::vector<uint32_t> offsets;     // of each value in bytes
  std::vector<int32_t> lengths;      // of each value
  std::vector<uint32_t> row_starts;  // first value of each row, then the end
  uint64_t rows_left = 0;
  size_t row = 0;
};

// The replay state behind a callback's state pointer.
Replay *ReplayOf(void *state) { return static_cast<Replay *>(state); }

unsigned char ReplayNextRow(void *state) {
  Replay *r = ReplayOf(state);
  if (r->rows_left == 0) return 0;
  r->rows_left--;
  if (++r->row + 1 >= r->row_starts.size()) r->row = 0;
  return 1;
}

int32_t ReplayColumnCount(void *state) {
  Replay *r = ReplayOf(state);
  return static_cast<int32_t>(r->row_starts[r->row + 1] -
                              r->row_starts[r->row]);
}

void ReplayColumnValue(void *state, int32_t column, const char **value,
                       unsigned char *type, int32_t *length) {
  Replay *r = ReplayOf(state);
  const char *bytes = nullptr;
  unsigned char code = 0;
  int32_t count = 0;
  if (column >= 0 && column < ReplayColumnCount(state)) {
    uint32_t v = r->row_starts[r->row] + static_cast<uint32_t>(column);
    bytes = r->bytes.data() + r->offsets[v];
    count = r->lengths[v];
    code = ColumnTypeText;
  }
  if (value) *value = bytes;
  if (type) *type = code;
  if (length) *length = count;
}

const DBCursorDefinition kReplayDefinition = {
    .version = 0,
    .reserved = 0,
    .close = nullptr,
    .column_count = ReplayColumnCount,
    .column_name = nullptr,
    .slot3 = nullptr,
    .column_value = ReplayColumnValue,
    .slot5 = nullptr,
    .next_row = ReplayNextRow,
    .slots7to18 = {},
};

// Keeps the values of the file's first rows, up to 64 KB of them, so they
// stay in the cache as the plug-in's buffer does.
bool CaptureReplay(testhost::Plugin &plugin, const std::string &path,
                   Replay *r) {
  auto cursor = plugin.OpenCursor(path);
  if (!cursor) return false;
  *r = Replay{};
  while (r->bytes.size() < (64u << 10) && cursor->Next()) {
    r->row_starts.push_back(static_cast<uint32_t>(r->offsets.size()));
    for (int32_t i = 0, n = cursor->ColumnCount(); i < n; i++) {
      testhost::Value v = cursor->ColumnValue(i);
      r->offsets.push_back(static_cast<uint32_t>(r->bytes.size()));
      r->lengths.push_back(v.length);
      r->bytes.append(v.bytes, static_cast<size_t>(v.length));
    }
  }
  r->row_starts.push_back(static_cast<uint32_t>(r->offsets.size()));
  return r->row_starts.size() > 1;
}

// Loads a plug-in from beside this executable, or exits.
std::unique_ptr<testhost::Plugin> LoadPlugin(const std::string &name) {
  std::string error;
  std::string path =
      (fs::path(testhost::ExecutableDir()) / testhost::PluginFileName(name))
          .string();
  auto plugin = testhost::Plugin::Load(
      path, testhost::Plugin::Options{.call_main = true, .private_copy = false},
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

// The platform this build runs on and the plug-ins it loads.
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
  return name;
#elif defined(__aarch64__)
  return "Linux ARM64 .so";
#elif defined(__x86_64__)
  return "Linux x86-64 .so";
#else
  return "this platform's plug-ins";
#endif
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

// The plug-in's own time, in read floors, a kind must stay within on
// Linux x86-64, or 0 where this build has no target of its own.
double Target(const bench::FileKind &kind) {
#if defined(__linux__) && defined(__x86_64__)
  std::string name = kind.name;
  if (name == "mixed20.dbf") return 1.7;
  if (name == "narrow254.dbf") return 3.5;
  if (name == "plain.csv") return 3.0;
  if (name == "quoted.csv") return 4.0;
  if (name == "long.csv") return 2.0;
#else
  (void)kind;
#endif
  return 0;
}

// The median of the values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One kind's timings, a value per round.
struct Timing {
  std::vector<double> floor_seconds;
  std::vector<double> scan_seconds;
  std::vector<double> replay_seconds;  // the host's side alone
  uint64_t file_bytes = 0;
  ScanCount count;
};

// Times floor, scan and replay of one kind's file, in that order, once.
void TimeRound(testhost::Plugin &plugin, const std::string &path,
               Replay *replay, Timing *t) {
  double start = Now();
  t->file_bytes = ReadFloor(path);
  double floor_end = Now();
  if (!Scan(plugin, path, &t->count)) {
    fprintf(stderr, "vrix_bench: cannot open %s\n", path.c_str());
    exit(1);
  }
  double scan_end = Now();
  replay->rows_left = t->count.rows;
  replay->row = 0;
  ScanCount replayed;
  ScanCursor(testhost::ReadCursorSlots(&kReplayDefinition), replay, &replayed);
  double replay_end = Now();
  t->floor_seconds.push_back(floor_end - start);
  t->scan_seconds.push_back(scan_end - floor_end);
  t->replay_seconds.push_back(replay_end - scan_end);
}

// Times every kind in interleaved rounds (each round takes floor, scan and
// replay of every file in turn) and prints the medians.
void RunThroughput(const Options &o) {
  auto dbf = LoadPlugin("dbfcursor");
  auto csv = LoadPlugin("csvcursor");
  const auto &kinds = bench::FileKinds();
  std::vector<Timing> timings(kinds.size());
  std::vector<Replay> replays(kinds.size());
  for (size_t k = 0; k < kinds.size(); k++) {
    testhost::Plugin &plugin = kinds[k].dbf ? *dbf : *csv;
    std::string path = FilePath(o, kinds[k], o.mb);
    if (!CaptureReplay(plugin, path, &replays[k])) {
      fprintf(stderr, "vrix_bench: no rows in %s\n", path.c_str());
      exit(1);
    }
    TimeRound(plugin, path, &replays[k], &timings[k]);  // warms up
    timings[k] = Timing{};
  }
  for (int round = 0; round < o.rounds; round++)
    for (size_t k = 0; k < kinds.size(); k++)
      TimeRound(kinds[k].dbf ? *dbf : *csv, FilePath(o, kinds[k], o.mb),
                &replays[k], &timings[k]);
  printf("%s: %llu MB files, median of %d interleaved rounds\n\n",
         PlatformName().c_str(), static_cast<unsigned long long>(o.mb),
         o.rounds);
  printf(
      "| file | floor MB/s | scan MB/s | rows/s | scan / floor "
      "| ceiling / floor | own time | target |\n");
  printf("|---|---:|---:|---:|---:|---:|---:|---|\n");
  for (size_t k = 0; k < kinds.size(); k++) {
    const Timing &t = timings[k];
    double mb = t.file_bytes / 1048576.0;
    double floor_time = Median(t.floor_seconds);
    double scan_time = Median(t.scan_seconds);
    double replay_time = Median(t.replay_seconds);
    double own = (scan_time - replay_time) / floor_time;
    double target = Target(kinds[k]);
    char goal[32] = "-";
    if (target > 0)
      snprintf(goal, sizeof goal, "<= %.1f %s", target,
               own <= target ? "met" : "NOT met");
    printf("| %s | %.0f | %.0f | %.3g | %.3f | %.3f | %.2f | %s |\n",
           kinds[k].what, mb / floor_time, mb / scan_time,
           t.count.rows / scan_time, floor_time / scan_time,
           floor_time / (floor_time + replay_time), own, goal);
  }
  printf(
      "\nscan / floor and ceiling / floor are throughputs against the "
      "floor's;\nthe ceiling reads the file and replays its values, so it "
      "is what a\nplug-in taking no time would reach. Own time is (scan - "
      "replay) / floor,\nfrom the medians: 1.00 is the read alone.\n");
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
    } else if (arg == "--generate") {
      o->generate_only = true;
    } else if (arg.rfind("--scan=", 0) == 0) {
      o->scan_file = arg.substr(7);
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
    auto plugin = LoadPlugin(PluginFor(o.scan_file));
    if (!Scan(*plugin, o.scan_file, &n)) return 1;
    printf("%ld\n", PeakMemoryOfSelf());
    return 0;
  }
  GenerateAll(o, o.mb);
  if (o.generate_only) return 0;
  GenerateAll(o, 1);
  RunThroughput(o);
  fflush(stdout);  // the tables so far, before the children start
  RunMemory(o);
  return 0;
}
