// Refusal reasons and data-loss checks, from the file system and from the
// file's own bytes. The dBase checks follow the dBase reader's open rules.
#include "file_checks.h"

#include "csv_quoting.h"
#include "input_spool.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cursorcat {

namespace {

enum { kEndOfFileByte = 0x1A };

// printf into a std::string.
template <typename... Args>
std::string Format(const char *format, Args... args) {
  char text[256];
  snprintf(text, sizeof text, format, args...);
  return text;
}

// The field name of descriptor i.
std::string FieldName(const unsigned char *bytes, int32_t i) {
  int32_t length;
  const char *name = DBFFieldName(bytes, i, &length);
  return std::string(name, static_cast<size_t>(length));
}

// Why the descriptor walk refuses the table, or "".
std::string FieldListRefusal(const unsigned char *bytes, size_t count,
                             const DBFHeaderNumbers &h) {
  int32_t fields =
      DBFCountDescriptors(bytes, static_cast<uint32_t>(count), h.header_length);
  if (fields < 0)
    return count >= kFirstReadSize
               ? "the field list does not end within the first 8192 bytes"
               : "the file ends inside the field list";
  DBFFieldWalk walk;
  for (int32_t i = 0; i < fields; i++) {
    DBFFieldPlace place;
    if (!DBFNextField(bytes, i, h.record_length, &walk, &place))
      return Format("field %d (%s) ends at byte %u, past the %d-byte record",
                    i + 1, FieldName(bytes, i).c_str(), walk.next_offset,
                    h.record_length);
  }
  return "";
}

// A table version whose field descriptors are not 32 bytes long.
struct OtherLayout {
  unsigned char version;
  const char *name;
  int descriptor_size;
};

// dBase II keeps 16-byte descriptors after an 8-byte header; dBase 7 keeps
// 48-byte ones after a 68-byte header, with and without a memo file.
const OtherLayout kOtherLayouts[] = {
    {0x02, "dBase II", 16},
    {0x04, "dBase 7", 48},
    {0x8C, "dBase 7", 48},
};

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

bool ReadDbfHeader(const unsigned char *bytes, size_t count, DbfHeader *out) {
  DBFHeaderNumbers numbers;
  if (DBFReadHeaderNumbers(bytes, static_cast<uint32_t>(count), &numbers) ==
      kDBFHeaderShort)
    return false;
  out->header_length = numbers.header_length;
  out->record_length = numbers.record_length;
  out->version = bytes[kDBFVersionByte];
  out->language_driver = bytes[kDBFLanguageDriverByte];
  return true;
}

std::string OtherDescriptorLayout(unsigned char version) {
  for (const OtherLayout &l : kOtherLayouts)
    if (l.version == version)
      return Format("the version byte 0x%02X marks a %s table, whose field "
                    "descriptors are %d bytes long",
                    version, l.name, l.descriptor_size);
  return "";
}

std::string DbfRefusal(const unsigned char *bytes, size_t count) {
  DBFHeaderNumbers h;
  std::string why;
  switch (DBFReadHeaderNumbers(bytes, static_cast<uint32_t>(count), &h)) {
    case kDBFHeaderShort:
      why = Format("the file has %d %s, fewer than a 32-byte header",
                   static_cast<int>(count), count == 1 ? "byte" : "bytes");
      break;
    case kDBFHeaderLengthBad:
      why = Format("header length %d is out of range (32 or more)", h.header_length);
      break;
    case kDBFRecordLengthBad:
      why = Format("record length %d is out of range (1 to %d)", h.record_length,
                   static_cast<int>(kDBFMaxRecordLength));
      break;
    case kDBFHeaderFits:
      why = FieldListRefusal(bytes, count, h);
      break;
  }
  // The reason found from another layout's bytes would only mislead.
  std::string layout = count > 0 ? OtherDescriptorLayout(bytes[kDBFVersionByte]) : "";
  if (!why.empty() && !layout.empty())
    return layout + ", not the 32-byte kind this reader reads";
  return why;
}

std::string PathProblem(const std::string &path) {
#if defined(_WIN32)
  // The plug-ins take ANSI paths of fewer than MAX_PATH characters.
  if (path.size() >= MAX_PATH) return "path too long";
  // Names in the device namespace, such as \\.\pipe\x, have no attributes
  // to ask for; opening them tells.
  if (path.rfind("\\\\.\\", 0) == 0) return "";
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return OpenErrorText(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is a directory";
#else
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return OpenErrorText(errno);
  if (S_ISDIR(st.st_mode)) return "is a directory";
#endif
  return "";
}

std::string FirstRead(const std::string &path, std::vector<unsigned char> *bytes) {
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
  DWORD code = GetLastError();
  CloseHandle(file);
  if (!ok) return "not readable: " + SystemMessage(code);
#else
  int fd;
  do fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return OpenErrorText(errno);
  // A FIFO with no writer reads as empty, as the plug-ins see it.
  ssize_t got;
  do got = read(fd, bytes->data(), kFirstReadSize);
  while (got < 0 && errno == EINTR);
  int error = errno;
  close(fd);
  if (got < 0) {
    if (error == EAGAIN) got = 0;
    else return std::string("not readable: ") + strerror(error);
  }
#endif
  bytes->resize(static_cast<size_t>(got));
  return "";
}

std::string RefusalReason(const std::string &path, const std::string &format) {
  std::vector<unsigned char> bytes;
  std::string why = FirstRead(path, &bytes);
  if (!why.empty() || format != "dbf") return why;
  why = DbfRefusal(bytes.data(), bytes.size());
  return why.empty() ? why : "not a dBase table this reader accepts: " + why;
}

const unsigned char *FindByte(const unsigned char *p, const unsigned char *end,
                              int c) {
  const void *at = memchr(p, c, static_cast<size_t>(end - p));
  return at ? static_cast<const unsigned char *>(at) : end;
}

bool ScanCsvLoss(const std::string &path, CsvLoss *out) {
  *out = CsvLoss{};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  FileReader file;
  if (!file.Open(path)) return false;
  CsvQuoting quoting;
  unsigned char before = '\n';  // the byte before the chunk
  int64_t line = 1, length = 0, commas = 0;
  bool after_cr = false;
  // Counts a line that ended: empty lines give no row, long ones are cut.
  auto end_line = [&]() {
    if (length > 0 && commas + 1 > kMaxCsvFields) {
      if (out->cut_lines++ == 0) {
        out->first_cut_line = line;
        out->first_cut_fields = commas + 1;
      }
    }
    line++;
    length = commas = 0;
  };
  static unsigned char chunk[1 << 16];
  int64_t got = 0;
  while (out->long_line == 0 && (got = file.Read(chunk, sizeof chunk)) > 0) {
    const unsigned char *p = chunk, *end = chunk + got;
    const unsigned char *next_quote = FindByte(p, end, '"');
    const unsigned char *next_cr = FindByte(p, end, '\r'), *next_lf = FindByte(p, end, '\n');
    while (p < end) {
      if (after_cr && *p == '\n') {  // the LF of a CR LF
        after_cr = false;
        p++;
        continue;
      }
      after_cr = false;
      if (next_cr < p) next_cr = FindByte(p, end, '\r');
      if (next_lf < p) next_lf = FindByte(p, end, '\n');
      const unsigned char *stop = next_cr < next_lf ? next_cr : next_lf;
      int64_t n = stop - p;
      if (length + n > kMaxCsvLine) {
        out->long_line = line;
        break;
      }
      // A line shorter than 128 bytes cannot hold 129 fields; commas are
      // counted only in longer lines and in lines a chunk cuts.
      if (stop == end || length + n >= kMaxCsvFields)
        commas += std::count(p, stop, ',');
      // Only quotes, and the bytes of a quoted field, concern the quoting.
      if (next_quote < p) next_quote = FindByte(p, end, '"');
      if (next_quote < stop || quoting.Quoted())
        quoting.Text(p, stop, p > chunk ? p[-1] : before, line);
      length += n;
      p = stop;
      if (p < end) {
        after_cr = *p++ == '\r';
        quoting.LineEnd(line);
        end_line();
      }
    }
    before = end[-1];
  }
  if (got < 0) out->read_error = file.error();
  if (out->long_line == 0 && length > 0) end_line();
  out->first_quoted_line = quoting.first_line;
  out->quoted_lines = quoting.lines;
  out->first_dropped_quote_line = quoting.first_dropped_quote_line;
  out->dropped_quote_lines = quoting.dropped_quote_lines;
  return got >= 0;
}

int64_t DbfLeftoverBytes(const std::string &path, const DbfHeader &header) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  auto size = static_cast<int64_t>(std::filesystem::file_size(path, ec));
  if (ec || header.record_length <= 0) return 0;
  if (size < header.header_length) return -1;
  int64_t left = (size - header.header_length) % header.record_length;
  if (left != 1) return left;
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return 0;
  int last = fseek(file, -1, SEEK_END) == 0 ? fgetc(file) : EOF;
  fclose(file);
  return last == kEndOfFileByte ? 0 : 1;
}

#if defined(_WIN32)
std::string SystemMessage(unsigned long code) {
  char text[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.'))
    n--;
  return n ? std::string(text, n) : Format("error %lu", code);
}
#endif

}  // namespace cursorcat
