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

// Explains why a file would be refused and measures what reading it would lose. RefusalReason
// takes the start of the file from FirstRead and, for "dbf", passes those bytes to DbfRefusal; in
// these functions an empty string means no objection. ReadDbfHeader decodes the lengths that
// DbfRefusal checks and that DbfLeftoverBytes takes from its caller. ScanCsvLoss instead walks a
// whole CSV file in chunks, carrying line, field and quoting state from one chunk to the next.
enum {
  kHeaderSize = 32,
  kDescriptorSize = 32,
  kDescriptorEnd = 0x0D,
  kWidthByte = 16,
  kNameBytes = 11,
  kEndOfFileByte = 0x1A,
};

// Little-endian 16-bit number at p, taken as signed.
int32_t ReadInt16(const unsigned char *p) {
  // The bytes 0x41 0x00 give 65, while 0x00 0x80 gives -32768, which the range checks in
  // DbfRefusal then turn away.
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// printf into a std::string.
template <typename... Args>
std::string Format(const char *format, Args... args) {
  // Longer text is cut to 255 characters. The arguments go through C varargs, so strings must be
  // passed as char pointers.
  char text[256];
  snprintf(text, sizeof text, format, args...);
  return text;
}

// The field name of descriptor i: its bytes before the first zero.
std::string FieldName(const unsigned char *bytes, int32_t i) {
  const char *name = reinterpret_cast<const char *>(bytes) + kHeaderSize +
                     i * kDescriptorSize;
  // A name that fills all 11 bytes has no zero, so the length is capped there.
  return std::string(name, strnlen(name, kNameBytes));
}

}  // namespace

#if defined(_WIN32)
std::string SystemMessage(unsigned long code) {
  char text[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, text, sizeof text, nullptr);
  // System messages usually end in a full stop and CR LF, which would break up the one-line texts
  // they are put into.
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.'))
    n--;
  return n ? std::string(text, n) : Format("error %lu", code);
}
#endif

bool ReadDbfHeader(const unsigned char *bytes, size_t count, DbfHeader *out) {
  // Too few bytes leaves *out untouched, so callers must check the result before using it.
  if (count < kHeaderSize) return false;
  out->header_length = ReadInt16(bytes + 8);
  out->record_length = ReadInt16(bytes + 10);
  out->language_driver = bytes[29];
  return true;
}

// Checks run from the outside in and the first failure is returned; each later step relies on the
// ranges proved by the earlier ones.
std::string DbfRefusal(const unsigned char *bytes, size_t count) {
  DbfHeader h;
  if (!ReadDbfHeader(bytes, count, &h))
    return Format("the file has %d bytes, fewer than a 32-byte header",
                  static_cast<int>(count));
  if (h.header_length < kHeaderSize)
    return Format("header length %d is out of range (32 or more)", h.header_length);
  if (h.record_length <= 0 || h.record_length > kMaxDbfRecordLength)
    return Format("record length %d is out of range (1 to 8000)", h.record_length);
  // The field list ends at a 0x0D or where a descriptor would reach the
  // records; it must do so within the first read.
  int32_t fields = 0;
  // With header length 65, the descriptor at 32 ends at 64 and fits; at 64 either a 0x0D or the
  // header's end stops the loop, giving one field.
  for (size_t p = kHeaderSize;; p += kDescriptorSize, fields++) {
    if (p < count && bytes[p] == kDescriptorEnd) break;
    if (p + kDescriptorSize > static_cast<size_t>(h.header_length)) break;
    // Once past this test the descriptor lies wholly within bytes, which lets the width loop below
    // index without checks. A full first read means the list is too long; a shorter one means the
    // file itself ended.
    if (p + kDescriptorSize > count)
      return count >= kFirstReadSize
                 ? "the field list does not end within the first 8192 bytes"
                 : "the file ends inside the field list";
  }
  // Starts at 1 for the flag byte that opens each record. Widths 4 and 6 end at bytes 5 and 11, so
  // a record length of 10 refuses field 2.
  uint32_t offset = 1;
  for (int32_t i = 0; i < fields; i++) {
    offset += bytes[kHeaderSize + i * kDescriptorSize + kWidthByte];
    if (offset > static_cast<uint32_t>(h.record_length))
      return Format("field %d (%s) ends at byte %u, past the %d-byte record",
                    i + 1, FieldName(bytes, i).c_str(), offset, h.record_length);
  }
  return "";
}

// On success bytes is cut down to what one read returned, possibly nothing; after a failure its
// contents mean nothing.
std::string FirstRead(const std::string &path, std::vector<unsigned char> *bytes) {
  bytes->assign(kFirstReadSize, 0);
#if defined(_WIN32)
  // The plug-ins take ANSI paths of fewer than MAX_PATH characters.
  if (path.size() >= MAX_PATH) return "path too long";
  DWORD attributes = GetFileAttributesA(path.c_str());
  // Asked before opening, because CreateFileA fails on a directory with access denied, which would
  // be reported as a permission problem.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return "is a directory";
  // Sharing both reading and writing lets the open succeed while another program has the file open
  // for writing.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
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
  DWORD got = 0;
  BOOL ok = ReadFile(file, bytes->data(), kFirstReadSize, &got, nullptr);
  // Taken before CloseHandle, which may change the last error.
  DWORD code = GetLastError();
  CloseHandle(file);
  if (!ok) return "not readable: " + SystemMessage(code);
#else
  int fd;
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. A call interrupted by a
  // signal is repeated.
  do fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    switch (errno) {
      case ENOENT:
        return "no such file";
      case EACCES:
      case EPERM:
        return "permission denied";
      case ENAMETOOLONG:
        return "path too long";
      case EISDIR:
        return "is a directory";
      default:
        return strerror(errno);
    }
  }
  struct stat st;
  // Opening a directory read-only succeeds on POSIX, so the EISDIR case above does not catch it.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return "is a directory";
  }
  // A FIFO with no writer reads as empty, as the plug-ins see it.
  ssize_t got;
  do got = read(fd, bytes->data(), kFirstReadSize);
  while (got < 0 && errno == EINTR);
  // Saved because close may overwrite errno.
  int error = errno;
  close(fd);
  if (got < 0) {
    // EAGAIN comes from a source that is open but has no data yet; it counts as empty.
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
  // For a format other than dbf, being readable is all that is asked.
  if (!why.empty() || format != "dbf") return why;
  why = DbfRefusal(bytes.data(), bytes.size());
  return why.empty() ? why : "not a dBase table this reader accepts: " + why;
}

// The first c in [p, end), or end.
const unsigned char *Find(const unsigned char *p, const unsigned char *end, int c) {
  const void *at = memchr(p, c, static_cast<size_t>(end - p));
  return at ? static_cast<const unsigned char *>(at) : end;
}

// False means the file is not a regular one, cannot be opened or failed while being read; in the
// last case *out still holds the error and the findings so far.
bool ScanCsvLoss(const std::string &path, CsvLoss *out) {
  *out = CsvLoss{};
  std::error_code ec;
  // Reading a pipe would use up its data, so only regular files are scanned.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  FileReader file;
  if (!file.Open(path)) return false;
  CsvQuoting quoting;
  unsigned char before = '\n';  // the byte before the chunk
  int64_t line = 1, length = 0, commas = 0;
  // Lives outside the chunk loop so that a CR ending one chunk and an LF starting the next count
  // as one line end.
  bool after_cr = false;
  // Counts a line that ended: empty lines give no row, long ones are cut.
  auto end_line = [&]() {
    // A line has one more field than it has commas. An empty line is skipped here but still
    // advances the line number.
    if (length > 0 && commas + 1 > kMaxCsvFields) {
      if (out->cut_lines++ == 0) {
        out->first_cut_line = line;
        out->first_cut_fields = commas + 1;
      }
    }
    line++;
    length = commas = 0;
  };
  // Static keeps 64 KiB off the stack and makes the buffer common to all calls, so two scans must
  // not run at once.
  static unsigned char chunk[1 << 16];
  int64_t got = 0;
  // Lines are numbered from 1, so a long_line of 0 means none was found. The first overlong line
  // ends the scan, and got stays positive, so the result is still true.
  while (out->long_line == 0 && (got = file.Read(chunk, sizeof chunk)) > 0) {
    const unsigned char *p = chunk, *end = chunk + got;
    const unsigned char *next_cr = Find(p, end, '\r'), *next_lf = Find(p, end, '\n');
    const unsigned char *next_quote = Find(p, end, '"');
    while (p < end) {
      if (after_cr && *p == '\n') {  // the LF of a CR LF
        after_cr = false;
        p++;
        continue;
      }
      after_cr = false;
      // A found position stays good until p passes it. In a file without CR the search therefore
      // runs once per chunk, not once per line.
      if (next_cr < p) next_cr = Find(p, end, '\r');
      if (next_lf < p) next_lf = Find(p, end, '\n');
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
      if (next_quote < p) next_quote = Find(p, end, '"');
      // The quoting code also needs the byte ahead of the piece; at the start of a chunk that byte
      // is gone from the buffer, so before supplies it.
      if (next_quote < stop || quoting.Quoted())
        quoting.Text(p, stop, p > chunk ? p[-1] : before, line);
      // Adds up across chunks, so the limits apply to the whole line and not just to the piece at
      // hand.
      length += n;
      p = stop;
      // Being short of the end means p stands on a CR or LF. Either one alone ends a line; after a
      // CR, a following LF is skipped on the next pass.
      if (p < end) {
        after_cr = *p++ == '\r';
        quoting.LineEnd(line);
        end_line();
      }
    }
    before = end[-1];
  }
  if (got < 0) out->read_error = file.error();
  // A last line without a line end still counts, unless the scan stopped early at an overlong one.
  if (out->long_line == 0 && length > 0) end_line();
  out->first_quoted_line = quoting.first_line;
  out->quoted_lines = quoting.lines;
  return got >= 0;
}

// Gives the bytes left after the last whole record, or -1 when the file is shorter than its header
// claims. Files it cannot measure give 0.
int64_t DbfLeftoverBytes(const std::string &path, const DbfHeader &header) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  auto size = static_cast<int64_t>(std::filesystem::file_size(path, ec));
  // Also keeps the remainder below from dividing by zero.
  if (ec || header.record_length <= 0) return 0;
  if (size < header.header_length) return -1;
  int64_t left = (size - header.header_length) % header.record_length;
  // A single spare byte may be the end marker. Header 65 and two 6-byte records make 77 bytes; a
  // 78th leaves 1, which is no loss if it is 0x1A. At 80 bytes the remainder is 3 and is returned
  // as it is.
  if (left != 1) return left;
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return 0;
  int last = fseek(file, -1, SEEK_END) == 0 ? fgetc(file) : EOF;
  fclose(file);
  return last == kEndOfFileByte ? 0 : 1;
}

}  // namespace cursorcat
