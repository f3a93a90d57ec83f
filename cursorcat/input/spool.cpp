// Reading the input: regular files as they are, streams through a spool
// file, and the removal of that spool on every way out.
#include "spool.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "../../csv/csv_stream.h"
#include "../../dbf/dbf_layout.h"
#include "../../dbf/dbf_records.h"
#include "file_access.h"
#include "system_message.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cursorcat {

namespace {

const size_t kHeadSize = kFirstReadSize;  // a table's bytes the open looks at

// The spool's name while it has one, for its removal at exit or on a
// signal; a signal handler may read both.
char spool_name[4096];
volatile sig_atomic_t spool_named = 0;

// Removes the spool's name, if it still has one.
void RemoveSpoolName() {
  if (!spool_named) return;
#if defined(_WIN32)
  DeleteFileA(spool_name);
#else
  unlink(spool_name);
#endif
  spool_named = 0;
}

#if defined(_WIN32)
volatile LONG stop_requested = 0;

// A console control event (Ctrl+C, Ctrl+Break, the window closing, log
// off, shut down): the rows stop, which closes the plug-in's handle on the
// spool, so the spool can be removed before the default handler ends the
// process.
BOOL WINAPI OnConsoleEvent(DWORD) {
  InterlockedExchange(&stop_requested, 1);
  for (int i = 0; i < 500 && spool_named && !DeleteFileA(spool_name) &&
                  GetLastError() != ERROR_FILE_NOT_FOUND;
       i++)
    Sleep(10);
  spool_named = 0;
  return FALSE;
}

// Removes the spool at exit and on console control events.
void CatchExits() {
  atexit(RemoveSpoolName);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}
#else
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Removes the spool's name, then dies of the signal as it would have.
void OnSignal(int signal_number) {
  if (spool_named) unlink(spool_name);
  spool_named = 0;
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Removes the spool at exit and on the signals that end a process; a
// signal ignored stays ignored.
void CatchExits() {
  atexit(RemoveSpoolName);
  for (int s : kSignals)
    if (signal(s, OnSignal) == SIG_IGN) signal(s, SIG_IGN);
}
#endif

// The temporary file a stream is copied into.
class SpoolFile {
 public:
  SpoolFile() = default;
  SpoolFile(const SpoolFile &) = delete;
  SpoolFile &operator=(const SpoolFile &) = delete;

  // Makes the file; its path for the plug-in, or "" with *why set.
  std::string Create(std::string *why);
  // Appends bytes; false, with *why set, when that fails.
  bool Write(const unsigned char *bytes, size_t count, std::string *why);
  // Cuts the file to its first size bytes; false, with *why set, when that
  // fails.
  bool Truncate(int64_t size, std::string *why);
  // Ends the writing; on Linux the descriptor stays open, its path names it.
  void Finish();

 private:
  std::string dir_;  // the folder it is in
#if defined(_WIN32)
  HANDLE file_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

#if defined(_WIN32)
std::string SpoolFile::Create(std::string *why) {
  char dir[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof dir, dir);
  if (n == 0 || n > MAX_PATH) {
    *why = "cannot find the folder for temporary files";
    return "";
  }
  dir_ = dir;
  CatchExits();
  if (!GetTempFileNameA(dir, "ccs", 0, spool_name)) {
    *why = "cannot make a spool file in " + dir_ + ": " + SystemMessage(GetLastError());
    return "";
  }
  spool_named = 1;
  // Others may delete it while it is written: a console event removes it.
  file_ = CreateFileA(spool_name, GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) {
    *why = "cannot open the spool file in " + dir_ + ": " + SystemMessage(GetLastError());
    return "";
  }
  return spool_name;
}

bool SpoolFile::Write(const unsigned char *bytes, size_t count, std::string *why) {
  while (count > 0) {
    DWORD wrote = 0;
    if (!WriteFile(file_, bytes, static_cast<DWORD>(count), &wrote, nullptr)) {
      *why = "cannot write the spool file in " + dir_ + ": " +
             SystemMessage(GetLastError());
      return false;
    }
    bytes += wrote;
    count -= wrote;
  }
  return true;
}

bool SpoolFile::Truncate(int64_t size, std::string *why) {
  LARGE_INTEGER at;
  at.QuadPart = size;
  if (SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) && SetEndOfFile(file_)) return true;
  *why = "cannot truncate the spool file in " + dir_ + ": " + SystemMessage(GetLastError());
  return false;
}

void SpoolFile::Finish() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}
#else
std::string SpoolFile::Create(std::string *why) {
  const char *dir = getenv("TMPDIR");
  dir_ = dir != nullptr && *dir != 0 ? dir : "/tmp";
  if (snprintf(spool_name, sizeof spool_name, "%s/cursorcat-XXXXXX", dir_.c_str()) >=
      static_cast<int>(sizeof spool_name)) {
    *why = "cannot make a spool file in " + dir_ + ": path too long";
    return "";
  }
  CatchExits();
  // No signal between the file's making and its name's removal.
  sigset_t blocked, old;
  sigemptyset(&blocked);
  for (int s : kSignals) sigaddset(&blocked, s);
  sigprocmask(SIG_BLOCK, &blocked, &old);
  fd_ = mkostemp(spool_name, O_CLOEXEC);
  int error = errno;
  std::string path = spool_name;
  if (fd_ >= 0) {
    spool_named = 1;
    // Where /proc names the open descriptor, the plug-in and the checks open
    // the file by that name, and it has no other from the start.
    std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd_);
    int check = open(by_descriptor.c_str(), O_RDONLY | O_CLOEXEC);
    if (check >= 0) {
      close(check);
      RemoveSpoolName();
      path = by_descriptor;
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd_ < 0) {
    *why = "cannot make a spool file in " + dir_ + ": " + strerror(error);
    return "";
  }
  return path;
}

bool SpoolFile::Write(const unsigned char *bytes, size_t count, std::string *why) {
  while (count > 0) {
    ssize_t wrote = write(fd_, bytes, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      *why = "cannot write the spool file in " + dir_ + ": " +
             strerror(wrote < 0 ? errno : ENOSPC);
      return false;
    }
    bytes += wrote;
    count -= static_cast<size_t>(wrote);
  }
  return true;
}

bool SpoolFile::Truncate(int64_t size, std::string *why) {
  if (ftruncate(fd_, size) == 0) return true;
  *why = "cannot truncate the spool file in " + dir_ + ": " + strerror(errno);
  return false;
}

void SpoolFile::Finish() {}
#endif

// Bytes of a table's spool that the record walk reaches, given its first
// bytes and its size: all of them when the open refuses the table.
int64_t WholeRecords(const std::vector<unsigned char> &head, int64_t size) {
  const DBFOpenVerdict v = DBFCheckOpen(head.data(), static_cast<uint32_t>(head.size()));
  if (v.problem != kDBFOpens) return size;
  return DBFWholeRecordsEnd(size, v.numbers.header_length, v.numbers.record_length);
}

// Copies the stream into a spool file, as far as it can change the output.
Input Spool(FileReader *source, const std::string &format) {
  Input input;
  input.spooled = true;
  SpoolFile spool;
  input.path = spool.Create(&input.failure);
  if (input.path.empty()) return input;
  std::vector<unsigned char> chunk(kChunkSize), head;
  const bool csv = format == "csv";
  CSVRowsEnd rows;  // CSV: how far the bytes reach
  int64_t size = 0;
  for (bool more = true; more;) {
    int64_t got = source->Read(chunk.data(), chunk.size());
    if (got <= 0) {
      if (got < 0) {
        input.read_error = source->error();
        spool.Truncate(csv ? CSVBytesBeforeFailedRead(rows) : WholeRecords(head, size),
                       &input.failure);
      }
      break;
    }
    size_t take = static_cast<size_t>(got);
    if (csv) {
      take = CSVTakeBytes(&rows, chunk.data(), take);
      more = !CSVRowsEnded(rows);
      input.cut = !more;
    } else if (head.size() < kHeadSize) {
      size_t n = std::min(take, kHeadSize - head.size());
      head.insert(head.end(), chunk.begin(), chunk.begin() + n);
      more = head.size() < kHeadSize ||
             DBFCheckOpen(head.data(), static_cast<uint32_t>(head.size())).problem == kDBFOpens;
      input.cut = !more;
    }
    if (!spool.Write(chunk.data(), take, &input.failure)) break;
    size += static_cast<int64_t>(take);
  }
  spool.Finish();
  return input;
}

}  // namespace

Input PrepareInput(const std::string &name, const std::string &format) {
  FileReader source;
  if (name == "-") {
    source.OpenStandardInput();
  } else if (!source.Open(name) || !source.IsStream()) {
    Input input;
    input.path = name;
    return input;
  }
  return Spool(&source, format);
}

bool StopRequested() {
#if defined(_WIN32)
  return stop_requested != 0;
#else
  return false;
#endif
}

}  // namespace cursorcat
