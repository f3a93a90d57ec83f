// Refusal reasons and record checks of dBase tables, from the file's own
// bytes, following the dBase reader's open rules and record walk.
#include "dbf_checks.h"

#include <stdio.h>

#include <filesystem>
#include <vector>

#include "../../dbf/dbf_records.h"
#include "../input/file_access.h"
#include "../input/system_message.h"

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

std::string RefusalReason(const std::string &path, const std::string &format) {
  std::vector<unsigned char> bytes;
  std::string why = FirstRead(path, &bytes);
  if (!why.empty() || format != "dbf") return why;
  why = DbfRefusal(bytes.data(), bytes.size());
  return why.empty() ? why : "not a dBase table this reader accepts: " + why;
}

bool ScanDbfRecords(const std::string &path, const DbfHeader &header, DbfRecords *out) {
  *out = DbfRecords{};
  ReadBuffer in;
  if (header.record_length <= 0 || !OpenRegular(path, &in)) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) out->file_size = static_cast<int64_t>(size);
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
    out->read_error = LastSystemError();
  } else if (!ec && size < static_cast<uintmax_t>(header.header_length)) {
    out->ends_in_header = true;
  } else {
    out->left_over = in.fill - in.scan;
    if (out->left_over == 1 && in.bytes[in.scan] == kDBFEndOfFileByte) out->left_over = 0;
  }
  ReadBufferClose(&in);
  return !failed;
}

}  // namespace cursorcat
