// Refusal reasons and data-loss checks, from the file system and from the
// file's own bytes. The dBase checks follow the dBase reader's open rules.
#include "file_checks.h"

#include "csv_quoting.h"
#include "input_spool.h"
#include "../csv/csv_scanner.h"
#include "../dbf/dbf_records.h"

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

// What version bytes stand for, as the writers that use them have it.
const struct {
  unsigned char version;
  const char *name;
} kVersionNames[] = {
    {0x02, "dBase II"},
    {0x03, "dBase III or later, without memo"},
    {0x04, "dBase 7"},
    {0x05, "dBase V"},
    {0x30, "Visual FoxPro"},
    {0x31, "Visual FoxPro with an autoincrement field"},
    {0x32, "Visual FoxPro with Varchar or Varbinary fields"},
    {0x43, "dBase IV SQL table"},
    {0x63, "dBase IV SQL system file"},
    {0x7B, "dBase IV with memo"},
    {0x83, "dBase III with memo"},
    {0x8B, "dBase IV with memo"},
    {0x8C, "dBase 7 with memo"},
    {0xCB, "dBase IV SQL table with memo"},
    {0xF5, "FoxPro 2 with memo"},
    {0xFB, "FoxBASE"},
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

// Why the read just made failed, in the system's words.
std::string LastReadError() {
#if defined(_WIN32)
  return SystemMessage(GetLastError());
#else
  return strerror(errno);
#endif
}

// Opens the regular file at path through the plug-ins' read buffer; false
// when it is no regular file or cannot be opened.
bool OpenRegular(const std::string &path, ReadBuffer *buffer) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) &&
         ReadBufferOpen(buffer, path.c_str());
}

// Counts the line end of the line the reader found last. A CR whose LF a
// later read brings is counted as a CR here and moved at the end.
void CountLineEnd(const CSVReader &r, const CSVLine &line, CsvLoss *out) {
  const uint32_t after = r.input.scan;
  if (after == line.end) return;  // the end of the file
  if (after - line.end == 2) out->crlf++;
  else if (r.input.bytes[line.end] == '\n') out->lf++;
  else out->cr++;
}

// Takes the facts of one line the reader found, before its split changes
// its bytes; a row is then split as the cursor splits it, and counted cut
// when it keeps fewer fields than the line holds.
void TakeLine(CSVReader *r, const CSVLine &line, CsvQuoting *quoting,
              CSVFields *fields, CsvLoss *out) {
  const unsigned char *bytes = r->input.bytes;
  const int64_t length = line.end - line.start;
  out->bytes_read += r->input.scan - line.start;
  if (length > out->longest_line) out->longest_line = length;
  CountLineEnd(*r, line, out);
  if (line.quoted || quoting->Quoted())
    quoting->Text(bytes + line.start, bytes + line.end, '\n', r->line);
  if (r->input.scan != line.end) quoting->LineEnd(r->line);
  if (!CSVLineIsRow(line)) {
    out->empty_lines++;
    return;
  }
  out->rows++;
  const int64_t in_line =
      1 + std::count(bytes + line.start, bytes + line.end, ',');
  if (in_line > out->widest_row) out->widest_row = in_line;
  CSVSplitLine(r, line, fields);
  if (fields->count < in_line && out->cut_lines++ == 0) {
    out->first_cut_line = r->line;
    out->first_cut_fields = in_line;
  }
}

}  // namespace

bool ReadDbfHeader(const unsigned char *bytes, size_t count, DbfHeader *out) {
  DBFHeaderNumbers numbers;
  if (DBFReadHeaderNumbers(bytes, static_cast<uint32_t>(count), &numbers) ==
      kDBFHeaderShort)
    return false;
  out->header_length = numbers.header_length;
  out->record_length = numbers.record_length;
  out->record_count = DBFRecordCount(bytes);
  out->version = bytes[kDBFVersionByte];
  out->language_driver = bytes[kDBFLanguageDriverByte];
  return true;
}

const char *VersionName(unsigned char version) {
  for (const auto &v : kVersionNames)
    if (v.version == version) return v.name;
  return "unknown";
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
  CSVReader r{};
  if (!OpenRegular(path, &r.input)) return false;
  std::error_code ec;
  const auto size = static_cast<int64_t>(std::filesystem::file_size(path, ec));
  r.mask_path = ChosenMaskPath();
  CsvQuoting quoting;
  CSVFields fields;
  CSVLine line;
  CSVScanEnd why;
  while ((why = CSVFindLine(&r, &line)) == kCSVRow)
    TakeLine(&r, line, &quoting, &fields, out);
  if (why == kCSVReadFailed) out->read_error = LastReadError();
  if (why == kCSVLineTooLong) out->long_line = r.line + 1;
  out->cr -= r.split_crlf_count;
  out->crlf += r.split_crlf_count;
  out->bytes_read += r.split_crlf_count;
  if (!ec && size > out->bytes_read) out->bytes_left = size - out->bytes_read;
  out->first_quoted_line = quoting.first_line;
  out->quoted_lines = quoting.lines;
  out->first_dropped_quote_line = quoting.first_dropped_quote_line;
  out->dropped_quote_lines = quoting.dropped_quote_lines;
  ReadBufferClose(&r.input);
  return why != kCSVReadFailed;
}

bool ScanDbfRecords(const std::string &path, const DbfHeader &header, DbfRecords *out) {
  *out = DbfRecords{};
  ReadBuffer in;
  if (header.record_length <= 0 || !OpenRegular(path, &in)) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  ReadBufferRefill(&in);
  DBFSkipToRecords(&in, header.header_length);
  const uint32_t length = static_cast<uint32_t>(header.record_length);
  for (int32_t at; (at = DBFNextRecord(&in, length)) >= 0;) {
    const unsigned char *record = in.bytes + at;
    out->records++;
    if (DBFRecordIsDeleted(record)) {
      out->deleted++;
      continue;
    }
    out->rows++;
    if (record[0] == kDBFEndOfFileByte && out->end_byte_record == 0)
      out->end_byte_record = out->records;
    if (out->end_byte_record != 0) out->rows_from_end_byte++;
  }
  const bool failed = in.failed;
  if (failed) {
    out->read_error = LastReadError();
  } else if (!ec && size < static_cast<uintmax_t>(header.header_length)) {
    out->left_over = -1;
  } else {
    out->left_over = in.fill - in.scan;
    if (out->left_over == 1 && in.bytes[in.scan] == kDBFEndOfFileByte) out->left_over = 0;
  }
  ReadBufferClose(&in);
  return !failed;
}

// What RowNumbers reads with: the CSV reader, or for a table the reader's
// read buffer alone, walked record by record.
struct RowNumbers::State {
  bool csv = false;
  CSVReader reader{};
  CSVFields fields{};
  uint32_t record_length = 0;
  int64_t record = 0;  // records walked
};

RowNumbers::~RowNumbers() {
  if (state_) ReadBufferClose(&state_->reader.input);
  delete state_;
}

bool RowNumbers::Open(const std::string &path, const std::string &format,
                      const DbfHeader &header) {
  auto *s = new State;
  s->csv = format == "csv";
  if (!ReadBufferOpen(&s->reader.input, path.c_str())) {
    delete s;
    return false;
  }
  state_ = s;
  s->reader.mask_path = ChosenMaskPath();
  if (s->csv) return true;
  s->record_length = static_cast<uint32_t>(header.record_length);
  ReadBufferRefill(&s->reader.input);
  DBFSkipToRecords(&s->reader.input, header.header_length);
  return true;
}

int64_t RowNumbers::Next() {
  State *s = state_;
  if (s == nullptr) return 0;
  if (s->csv)
    return CSVScanRow(&s->reader, &s->fields) == kCSVRow ? s->reader.line : 0;
  ReadBuffer *in = &s->reader.input;
  for (int32_t at; (at = DBFNextRecord(in, s->record_length)) >= 0;) {
    s->record++;
    if (!DBFRecordIsDeleted(in->bytes + at)) return s->record;
  }
  return 0;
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
