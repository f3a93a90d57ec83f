// vrix_bench: full scans of generated files through the plug-ins, loaded
// and driven by the test host exactly as the host application does, timed
// against the read floor (the same file read forward in 8192-byte _lread
// calls that touch nothing), and the peak memory of a scan of a small and
// a large file.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    "usage: vrix_bench [--dir=DIR] [--mb=N] [--rounds=N]\n"
    "       vrix_bench --generate [--dir=DIR] [--mb=N]\n"
    "       vrix_bench --scan=FILE\n"
    "\n"
    "Generates the benchmark files (N MB each, default 64) in DIR (default:\n"
    "a folder under the temporary folder), then times full scans against\n"
    "the read floor, best of N rounds (default 7), and prints the tables.\n"
    "--generate only writes the files; --scan makes one full scan of FILE\n"
    "(used to measure the peak memory of a scan in a process of its own).\n";

struct Options {
  std::string dir = (fs::temp_directory_path() / "vrix-bench").string();
  uint64_t mb = 64;
  int rounds = 7;
  bool generate_only = false;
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
void ScanCursor(const DBCursorDefinition &d, void *state, ScanCount *n) {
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

// Peak resident memory, in KB, of a child process that scans the file.
long PeakMemoryOfScan(const std::string &path) {
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string arg = "--scan=" + path;
  pid_t pid = fork();
  if (pid == 0) {
    execl(self.c_str(), self.c_str(), arg.c_str(),
          static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// The path of a kind's file of the given size in MB.
std::string FilePath(const Options &o, const bench::FileKind &kind,
                     uint64_t mb) {
  return (fs::path(o.dir) / (std::to_string(mb) + "mb-" + kind.name)).string();
}

// Writes every kind's file of the given size; exits on failure.
void GenerateAll(const Options &o, uint64_t mb) {
  fs::create_directories(o.dir);
  for (const bench::FileKind &kind : bench::FileKinds()) {
    std::string path = FilePath(o, kind, mb);
    if (!bench::GenerateFile(kind, path, mb << 20)) {
      fprintf(stderr, "vrix_bench: cannot write %s\n", path.c_str());
      exit(1);
    }
  }
}

// The floor ratio a kind must reach, or 0 when it has none.
double Target(const bench::FileKind &kind) {
  std::string name = kind.name;
  if (name == "mixed20.dbf") return 0.4;
  if (name == "plain.csv") return 0.3;
  if (name == "quoted.csv") return 0.15;
  return 0;
}

// One kind's best timings.
struct Timing {
  double floor_seconds = 1e30;
  double scan_seconds = 1e30;
  double host_seconds = 1e30;  // the replay: the host's side alone
  uint64_t file_bytes = 0;
  ScanCount count;
};

// Times floor and scan for every kind, interleaved, best of the rounds.
void RunThroughput(const Options &o) {
  auto dbf = LoadPlugin("dbfcursor");
  auto csv = LoadPlugin("csvcursor");
  const auto &kinds = bench::FileKinds();
  std::vector<Timing> timings(kinds.size());
  std::vector<Replay> replays(kinds.size());
  for (int round = -1; round < o.rounds; round++) {  // round -1 warms up
    for (size_t k = 0; k < kinds.size(); k++) {
      std::string path = FilePath(o, kinds[k], o.mb);
      testhost::Plugin &plugin = kinds[k].dbf ? *dbf : *csv;
      Timing &t = timings[k];
      Replay &replay = replays[k];
      if (round < 0 && !CaptureReplay(plugin, path, &replay)) {
        fprintf(stderr, "vrix_bench: no rows in %s\n", path.c_str());
        exit(1);
      }
      double start = Now();
      t.file_bytes = ReadFloor(path);
      double middle = Now();
      if (!Scan(plugin, path, &t.count)) {
        fprintf(stderr, "vrix_bench: cannot open %s\n", path.c_str());
        exit(1);
      }
      double end = Now();
      replay.rows_left = t.count.rows;
      replay.row = 0;
      ScanCount replayed;
      ScanCursor(kReplayDefinition, &replay, &replayed);
      double replay_end = Now();
      if (round < 0) continue;
      t.floor_seconds = std::min(t.floor_seconds, middle - start);
      t.scan_seconds = std::min(t.scan_seconds, end - middle);
      t.host_seconds = std::min(t.host_seconds, replay_end - end);
    }
  }
  // The ceiling is the ratio a scan would reach if the plug-in took no
  // time at all: the read floor plus the host's side (the replay).
  printf(
      "| file | MB | rows | floor MB/s | scan MB/s | rows/s | scan/floor "
      "| target | ceiling |\n");
  printf("|---|---:|---:|---:|---:|---:|---:|---|---:|\n");
  for (size_t k = 0; k < kinds.size(); k++) {
    const Timing &t = timings[k];
    double mb = t.file_bytes / 1048576.0;
    double ratio = t.floor_seconds / t.scan_seconds;
    double target = Target(kinds[k]);
    char goal[32] = "-";
    if (target > 0)
      snprintf(goal, sizeof goal, ">= %.2f %s", target,
               ratio >= target ? "met" : "NOT met");
    double ceiling = t.floor_seconds / (t.floor_seconds + t.host_seconds);
    printf("| %s | %.1f | %llu | %.0f | %.0f | %.3g | %.3f | %s | %.3f |\n",
           kinds[k].what, mb, static_cast<unsigned long long>(t.count.rows),
           mb / t.floor_seconds, mb / t.scan_seconds,
           t.count.rows / t.scan_seconds, ratio, goal, ceiling);
  }
}

// Peak memory of one scan of each kind at 1 MB and at the full size.
void RunMemory(const Options &o) {
  printf("\n| file | peak RSS, 1 MB file | peak RSS, %llu MB file | growth |\n",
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
    return Scan(*plugin, o.scan_file, &n) ? 0 : 1;
  }
  GenerateAll(o, o.mb);
  if (o.generate_only) return 0;
  GenerateAll(o, 1);
  RunThroughput(o);
  RunMemory(o);
  return 0;
}
