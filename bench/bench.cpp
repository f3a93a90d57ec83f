// vrix_bench: full scans of generated files through the plug-ins, loaded
// and driven by the in-process host exactly as the host application does, timed
// in the same process against two costs no plug-in can remove: the read
// floor (the same file read forward in 8192-byte _lread calls that touch
// nothing) and the replay (a do-nothing cursor handing the host the same
// values, row by row in file order, through the same callbacks and
// copies); and the peak memory of a scan of a small and a large file.
// Builds for Linux and for Windows (run under Wine on Linux).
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
#include "inprocess_host.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: vrix_bench [--dir=DIR] [--mb=N] [--rounds=N] [--reuse]\n"
    "                  [--summary=FILE]\n"
    "       vrix_bench --generate [--dir=DIR] [--mb=N]\n"
    "       vrix_bench --scan=FILE\n"
    "\n"
    "Writes the benchmark files (N MB each, default 64, and 1 MB ones) in\n"
    "DIR (default: files/ in the build folder), then times the read floor,\n"
    "a full scan and the replay of each file in N interleaved rounds\n"
    "(default 7), and prints the medians and the peak memory of a scan.\n"
    "--reuse scans the files already in DIR (written by an earlier run,\n"
    "such as the other platform's) instead of writing them. --summary\n"
    "also writes the figures to FILE as tab-separated columns under a line\n"
    "of their names. --generate only writes the files; --scan makes one\n"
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

// The two hosts timed: one that takes every value of a row, and one that
// takes the first of every ten columns only, as a program reading a few
// columns of a wide table does.
struct HostKind {
  int32_t every;       // takes columns 0, every, 2 * every, ...
  const char *suffix;  // added to the file's line in the tables
};
const HostKind kHostKinds[] = {{1, ""}, {10, ", one column in ten"}};

// Asks the cursor for every value of every row, or one column in every
// `every`, through the definition's slots, as the host does, copying each
// value into the scratch buffer.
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
      if (at + static_cast<size_t>(length) > sizeof g_scratch) at = 0;
      memcpy(g_scratch + at, bytes, static_cast<size_t>(length));
      at += static_cast<size_t>(length);
      n->values++;
    }
    n->value_bytes += at;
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

// A cursor of the benchmark's own that replays a file's values: as many
// rows as the file has, each with the column count and value lengths the
// plug-in gave, in file order. It does no scanning, so a scan of it times
// the host's side alone: the calls through the slots and the copies. Its
// values all point at the start of a buffer as large as a plug-in's.
struct Replay {
  std::vector<uint8_t> counts;    // values of each row
  std::vector<uint16_t> lengths;  // of every value, row after row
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
  const char *bytes = nullptr;
  unsigned char code = 0;
  int32_t n = 0;
  if (column >= 0 && column < r->count) {
    bytes = reinterpret_cast<const char *>(r->bytes);
    n = r->lengths[r->first_value + static_cast<size_t>(column)];
    code = ColumnTypeText;
  }
  if (value) *value = bytes;
  if (type) *type = code;
  if (length) *length = n;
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

// Keeps the column count of every row and the length of every value the
// plug-in gives for the file: two bytes a value, a byte a row.
bool CaptureReplay(inprocess::Plugin &plugin, const std::string &path,
                   Replay *r) {
  auto cursor = plugin.OpenCursor(path);
  if (!cursor) return false;
  r->counts.clear();
  r->lengths.clear();
  Rewind(r);
  while (cursor->Next()) {
    const int32_t n = cursor->ColumnCount();
    if (n > UINT8_MAX) return false;
    r->counts.push_back(static_cast<uint8_t>(n));
    for (int32_t i = 0; i < n; i++) {
      const int32_t length = cursor->ColumnValue(i).length;
      if (length > UINT16_MAX) return false;
      r->lengths.push_back(static_cast<uint16_t>(length));
    }
  }
  return !r->counts.empty();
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
  uint64_t file_bytes = 0;
  ScanCount count;
};

// The medians of one kind's timings and what follows from them.
struct Figures {
  double floor, scan, replay;  // seconds
  double ratio;                // scan / (floor + replay)
  double own_ns_per_byte;      // (scan - floor - replay) per byte
};

// The most scan / (floor + replay) may be for the timing on this build's
// platform, or 0 where it has no target of its own: the host taking one
// column in ten has none, its figures are held against the code before.
double TargetOf(const Timing &t) {
  if (t.host->every != 1) return 0;
#if defined(__linux__) && defined(__x86_64__)
  return 1.20;
#elif defined(_WIN32) && !defined(_WIN64)
  return 1.25;
#else
  return 0;
#endif
}

Figures FiguresOf(const Timing &t) {
  Figures f;
  f.floor = Median(t.floor_seconds);
  f.scan = Median(t.scan_seconds);
  f.replay = Median(t.replay_seconds);
  f.ratio = f.scan / (f.floor + f.replay);
  f.own_ns_per_byte = (f.scan - f.floor - f.replay) * 1e9 / t.file_bytes;
  return f;
}

// Times floor, scan and replay of one kind's file under t's host, in that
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
}

const char kWhatTheFiguresMean[] =
    "floor:  the file read forward in 8192-byte _lread calls that touch\n"
    "        nothing: the reads no plug-in can do without.\n"
    "replay: a do-nothing cursor handing the host the same rows (each row's\n"
    "        column count and value lengths, the whole file in file order)\n"
    "        through the same callbacks and copies: the host's own cost.\n"
    "scan:   the plug-in opening the file and the host taking every value\n"
    "        of every row, copying each out; a line \"one column in ten\"\n"
    "        is a host taking columns 0, 10, 20... only (its replay too).\n"
    "scan / (floor + replay): what the plug-in costs beyond its reads and\n"
    "        the host's calls; 1.00 is a plug-in that takes no other time.\n"
    "own ns/byte: (scan - floor - replay) per byte of the file, the\n"
    "        plug-in's own time past read and host.\n"
    "Each time is the median of the rounds; each round times all three.\n";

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
          "\tscan_over_floor_replay\town_ns_per_byte\ttarget\n");
  for (const Timing &t : timings) {
    const Figures f = FiguresOf(t);
    fprintf(out,
            "%s\t%s\t%s%s\t%llu\t%llu\t%.6f\t%.6f\t%.6f\t%.3f\t%.3f\t%.2f\n",
            PlatformName().c_str(), t.kind->name, t.kind->what, t.host->suffix,
            static_cast<unsigned long long>(t.file_bytes),
            static_cast<unsigned long long>(t.count.rows), f.floor,
            f.replay, f.scan, f.ratio, f.own_ns_per_byte, TargetOf(t));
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
  printf("%s: %llu MB files, median of %d interleaved rounds\n\n%s\n",
         PlatformName().c_str(), static_cast<unsigned long long>(o.mb),
         o.rounds, kWhatTheFiguresMean);
  printf("| file | floor MB/s | replay MB/s | scan MB/s | rows/s "
         "| scan / (floor + replay) | own ns/byte | target |\n");
  printf("|---|---:|---:|---:|---:|---:|---:|---|\n");
  for (const Timing &t : timings) {
    const Figures f = FiguresOf(t);
    const double mb = t.file_bytes / 1048576.0;
    const double target = TargetOf(t);
    char goal[32] = "-";
    if (target > 0)
      snprintf(goal, sizeof goal, "<= %.2f %s", target,
               f.ratio <= target ? "met" : "NOT met");
    printf("| %s%s | %.0f | %.0f | %.0f | %.3g | %.2f | %.2f | %s |\n",
           t.kind->what, t.host->suffix, mb / f.floor, mb / f.replay,
           mb / f.scan,
           t.count.rows / f.scan, f.ratio, f.own_ns_per_byte, goal);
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
    for (const HostKind &host : kHostKinds) {
      Timing t;
      t.kind = &kinds[k];
      t.host = &host;
      timings.push_back(t);
      TimeRound(plugin, path, replays[k].get(), &t);  // warms up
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
