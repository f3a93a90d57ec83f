// Opening and reading files: the words for why a path does not open, the
// plug-ins' first read, and the forward reader of streams and files.
#include "file_access.h"

#include <errno.h>
#include <string.h>

#include <filesystem>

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

#if defined(_WIN32)
// Why a path cannot be opened, in the words cursorcat uses.
std::string OpenErrorText(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return "no such file";
    case ERROR_ACCESS_DENIED:
      return "permission denied";
    case ERROR_FILENAME_EXCED_RANGE:
      return "path too long";
    case ERROR_SHARING_VIOLATION:
      return "in use by another program";
    default:
      return SystemMessage(code);
  }
}
#else
// Why a path cannot be opened, in the words cursorcat uses.
std::string OpenErrorText(int error) {
  switch (error) {
    case ENOENT:
    // A path that runs through a plain file, such as table.dbf/x, fails with ENOTDIR; nothing can
    // exist there, so it reads the same as a missing name.
    case ENOTDIR:
      return "no such file";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENAMETOOLONG:
      return "path too long";
    case EISDIR:
      return "is a directory";
    default:
      return strerror(error);
  }
}
#endif

}  // namespace

std::string PathProblem(const std::string &path) {
#if defined(_WIN32)
  // The plug-ins take ANSI paths of fewer than MAX_PATH characters.
  if (path.size() >= MAX_PATH) return "path too long";
  // Names in the device namespace, such as \\.\pipe\x, have no attributes
  // to ask for; opening them tells.
  if (path.rfind("\\\\.\\", 0) == 0) return "";
  // This call opens nothing, so a file another program holds exclusively passes here and is
  // refused only when FirstRead opens it.
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return OpenErrorText(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is a directory";
#else
  struct stat st;
  // stat follows links, so a link whose target is gone gives ENOENT and reads as "no such file".
  if (stat(path.c_str(), &st) != 0) return OpenErrorText(errno);
  // Open with O_RDONLY succeeds on a folder and only the read after it fails, so folders have to
  // be caught here.
  if (S_ISDIR(st.st_mode)) return "is a directory";
#endif
  return "";
}

std::string FirstRead(const std::string &path, std::vector<unsigned char> *bytes) {
  // The buffer gets its full size before anything can fail. On an error return it therefore still
  // holds kFirstReadSize zeros, and callers must look at the returned text before using the bytes.
  bytes->assign(kFirstReadSize, 0);
  std::string problem = PathProblem(path);
  if (!problem.empty()) return problem;
#if defined(_WIN32)
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return OpenErrorText(GetLastError());
  DWORD got = 0;
  BOOL ok = ReadFile(file, bytes->data(), kFirstReadSize, &got, nullptr);
  // Taken before CloseHandle, which may change the thread's last error.
  DWORD code = GetLastError();
  CloseHandle(file);
  if (!ok) return "not readable: " + SystemMessage(code);
#else
  int fd;
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait until one came. A signal
  // arriving during the open gives EINTR, which only means to try again.
  do fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return OpenErrorText(errno);
  // A FIFO with no writer reads as empty, as the plug-ins see it.
  ssize_t got;
  do got = read(fd, bytes->data(), kFirstReadSize);
  while (got < 0 && errno == EINTR);
  // Saved before close, which may overwrite errno; it means something only when got is negative.
  int error = errno;
  close(fd);
  if (got < 0) {
    // EAGAIN comes from a FIFO whose writer is there but has sent nothing yet. It counts as a read
    // of 0 bytes, not as a failure.
    if (error == EAGAIN) got = 0;
    else return std::string("not readable: ") + strerror(error);
  }
#endif
  // Leaves just the bytes read: a 100-byte file gives a vector of 100, an empty one a vector of 0.
  bytes->resize(static_cast<size_t>(got));
  return "";
}

bool OpenRegular(const std::string &path, ReadBuffer *buffer) {
  std::error_code ec;
  // The error_code form reports a failed query as false instead of throwing. As it is tested
  // first, a FIFO or a folder never reaches ReadBufferOpen.
  return std::filesystem::is_regular_file(path, ec) &&
         ReadBufferOpen(buffer, path.c_str());
}

FileReader::~FileReader() {
  // Only a successful Open sets owned_, so standard input stays open and the -1 of an unopened
  // reader is never closed.
  if (!owned_) return;
#if defined(_WIN32)
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
  close(static_cast<int>(handle_));
#endif
}

#if defined(_WIN32)
bool FileReader::Open(const std::string &path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = SystemMessage(GetLastError());
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  owned_ = true;
  return true;
}

void FileReader::OpenStandardInput() {
  handle_ = reinterpret_cast<intptr_t>(GetStdHandle(STD_INPUT_HANDLE));
}

bool FileReader::IsStream() const {
  DWORD type = GetFileType(reinterpret_cast<HANDLE>(handle_));
  return type != FILE_TYPE_DISK;
}

int64_t FileReader::Read(void *buffer, size_t size) {
  DWORD got = 0;
  if (ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, static_cast<DWORD>(size),
               &got, nullptr))
    return got;
  DWORD code = GetLastError();
  // When a pipe's writer closes, ReadFile fails rather than giving 0 bytes; both codes become the
  // 0 that callers take as the end.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
  error_ = SystemMessage(code);
  return -1;
}
#else
bool FileReader::Open(const std::string &path) {
  int fd;
  // Unlike FirstRead this open blocks: a FIFO waits for its writer, and later reads wait for data
  // instead of failing with EAGAIN.
  do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_ = strerror(errno);
    return false;
  }
  handle_ = fd;
  owned_ = true;
  return true;
}

void FileReader::OpenStandardInput() { handle_ = 0; }

bool FileReader::IsStream() const {
  struct stat st;
  // Folders are excluded so that PrepareInput hands them on by name instead of spooling them. A
  // failed fstat also counts as no stream.
  return fstat(static_cast<int>(handle_), &st) == 0 && !S_ISREG(st.st_mode) &&
         !S_ISDIR(st.st_mode);
}

int64_t FileReader::Read(void *buffer, size_t size) {
  ssize_t got;
  // A pipe may give fewer bytes than size before its end, so only 0 marks the end and callers have
  // to loop.
  do got = read(static_cast<int>(handle_), buffer, size);
  while (got < 0 && errno == EINTR);
  if (got < 0) error_ = strerror(errno);
  return got;
}
#endif

#if defined(_WIN32)
bool ReadFileEnd(const std::string &path, FileEnd *out) {
  *out = FileEnd{};
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size, last;
  DWORD got = 0;
  bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size);
  // An empty file has no last byte to read; it still succeeds, with size 0 and has_last false.
  if (ok && size.QuadPart > 0) {
    last.QuadPart = size.QuadPart - 1;
    ok = SetFilePointerEx(file, last, nullptr, FILE_BEGIN) &&
         ReadFile(file, &out->last, 1, &got, nullptr) && got == 1;
  }
  CloseHandle(file);
  if (!ok) return false;
  out->size = size.QuadPart;
  out->has_last = size.QuadPart > 0;
  return true;
}
#else
bool ReadFileEnd(const std::string &path, FileEnd *out) {
  *out = FileEnd{};
  int fd;
  do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && st.st_size > 0) {
    ssize_t got;
    // A file of 100 bytes is read at offset 99. If it shrank after fstat, pread gives 0 bytes and
    // the function returns false.
    do got = pread(fd, &out->last, 1, st.st_size - 1);
    while (got < 0 && errno == EINTR);
    ok = got == 1;
  }
  close(fd);
  if (!ok) return false;
  out->size = st.st_size;
  out->has_last = st.st_size > 0;
  return true;
}
#endif

std::string ReadThrough(const std::string &path) {
  FileReader file;
  if (!file.Open(path) || file.IsStream()) return "";
  std::vector<unsigned char> chunk(kChunkSize);
  int64_t got;
  // The bytes are thrown away; the loop runs only to meet a read error anywhere in the file.
  while ((got = file.Read(chunk.data(), chunk.size())) > 0) {
  }
  return got < 0 ? file.error() : "";
}

}  // namespace cursorcat
