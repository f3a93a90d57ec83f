// Refusal reasons and record checks of dBase tables, from the file's own
// bytes, following the dBase reader's open rules and record walk.
#include "dbf_checks.h"

#include <stdio.h>

#include <filesystem>
#include <vector>

#include "../../dbf/dbf_header_facts.h"
#include "../../dbf/dbf_records.h"
#include "../input/file_access.h"
#include "../input/system_message.h"

namespace cursorcat {

namespace {

// printf into a std::string.
template <typename... Args>
std::string Format(const char *format, Args... args) {
  // The text is cut at 255 bytes, since snprintf counts the terminating null in the size it is
  // given.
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

// The open check's verdict in words, or "" when the table opens.
std::string VerdictText(const DBFOpenVerdict &v, const unsigned char *bytes, size_t count) {
  const DBFHeaderNumbers &h = v.numbers;
  switch (v.problem) {
    case kDBFOpens:
      return "";
    case kDBFHeaderShort:
      return Format("the file has %d %s, fewer than a %d-byte header", static_cast<int>(count),
                    count == 1 ? "byte" : "bytes", static_cast<int>(kDBFHeaderSize));
    case kDBFHeaderLengthBad:
      return Format("header length %d is out of range (%d or more)", h.header_length,
                    static_cast<int>(kDBFHeaderSize));
    case kDBFRecordLengthBad:
      return Format("record length %d is out of range (1 to %d)", h.record_length,
                    static_cast<int>(kDBFMaxRecordLength));
    case kDBFFieldListCut:
      // A count that reaches kDBFFirstRead means the search ran out of bytes to look at, though
      // the file may go on; a smaller count means the file itself stopped.
      return count >= kDBFFirstRead
                 ? Format("the field list does not end within the first %d bytes",
                          static_cast<int>(kDBFFirstRead))
                 : "the file ends inside the field list";
    case kDBFFieldPastRecord:
      // v.field counts from 0 and the message from 1, so field 0 reads as "field 1". The temporary
      // string behind c_str() lives until Format has returned.
      return Format("field %d (%s) ends at byte %u, past the %d-byte record", v.field + 1,
                    FieldName(bytes, v.field).c_str(), v.field_end, h.record_length);
  }
  return "";
}

}  // namespace

bool ReadDbfHeader(const unsigned char *bytes, size_t count, DbfHeader *out) {
  const DBFOpenVerdict v = DBFCheckOpen(bytes, static_cast<uint32_t>(count));
  // Only a short header stops here: a table refused for another reason still gives its numbers. On
  // false, *out is left as it was.
  if (v.problem == kDBFHeaderShort) return false;
  out->header_length = v.numbers.header_length;
  out->record_length = v.numbers.record_length;
  out->record_count = DBFRecordCount(bytes);
  out->version = bytes[kDBFVersionByte];
  out->language_driver = bytes[kDBFLanguageDriverByte];
  return true;
}

std::string OtherDescriptorLayout(unsigned char version) {
  const DBFVersion v = DBFFindVersion(version);
  if (v.descriptor_size == kDBFDescriptorSize) return "";
  return Format("the version byte 0x%02X (%s) marks a table whose field descriptors are "
                "%d bytes long",
                version, v.name, v.descriptor_size);
}

std::string DbfRefusal(const unsigned char *bytes, size_t count) {
  const std::string why =
      VerdictText(DBFCheckOpen(bytes, static_cast<uint32_t>(count)), bytes, count);
  // The reason found from another layout's bytes would only mislead.
  std::string layout = count > 0 ? OtherDescriptorLayout(bytes[kDBFVersionByte]) : "";
  // The layout alone refuses nothing: a table with such a version byte that passes the open check
  // still gets "".
  if (!why.empty() && !layout.empty())
    return layout + ", not the 32-byte kind this reader reads";
  return why;
}

std::string DbfNotAccepted(const std::string &refusal) {
  return "not a dBase table this reader accepts: " + refusal;
}

std::string RefusalOfFirstRead(const std::vector<unsigned char> &bytes,
                               const std::string &format) {
  if (format != "dbf") return "";
  const std::string why = DbfRefusal(bytes.data(), bytes.size());
  return why.empty() ? why : DbfNotAccepted(why);
}

std::string RefusalReason(const std::string &path, const std::string &format) {
  std::vector<unsigned char> bytes;
  const std::string why = FirstRead(path, &bytes);
  return why.empty() ? RefusalOfFirstRead(bytes, format) : why;
}

bool ScanDbfRecords(const std::string &path, const DbfHeader &header, DbfRecords *out) {
  *out = DbfRecords{};
  ReadBuffer in;
  // The length is tested before the cast to unsigned below, where -1 would become 4294967295. A
  // false from here leaves read_error empty, unlike a read that fails later.
  if (header.record_length <= 0 || !OpenRegular(path, &in)) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) out->file_size = static_cast<int64_t>(size);
  ReadBufferRefill(&in);
  DBFSkipToRecords(&in, header.header_length);
  const uint32_t length = static_cast<uint32_t>(header.record_length);
  for (int32_t at; (at = DBFNextRecord(&in, length)) >= 0;) {
    const unsigned char *record = in.bytes + at;
    // Counted before the deleted test, so end_byte_record is a record number from 1 that includes
    // deleted ones. Records live, deleted, 0x1A, live give records 4, deleted 1, rows 3,
    // end_byte_record 3 and rows_from_end_byte 2.
    out->records++;
    if (DBFRecordIsDeleted(record)) {
      out->deleted++;
      continue;
    }
    out->rows++;
    if (record[0] == kDBFEndOfFileByte && out->end_byte_record == 0)
      out->end_byte_record = out->records;
    // Tested after the assignment above, so the record with the end byte counts too; deleted
    // records after it do not, having left the loop body earlier.
    if (out->end_byte_record != 0) out->rows_from_end_byte++;
  }
  const bool failed = in.failed;
  if (failed) {
    out->read_error = LastSystemError();
  } else if (!ec && size < static_cast<uintmax_t>(header.header_length)) {
    out->ends_in_header = true;
  } else {
    // With a 97-byte header and 20-byte records, a 158-byte file holds three records and 1 byte
    // more: a 0x1A there gives 0, another byte gives 1. Two bytes left give 2, even if the first
    // is 0x1A.
    out->left_over = in.fill - in.scan;
    if (out->left_over == 1 && in.bytes[in.scan] == kDBFEndOfFileByte) out->left_over = 0;
  }
  ReadBufferClose(&in);
  // A file that ends in its header also returns true, so callers have to look at ends_in_header.
  return !failed;
}

std::string EndsInHeader(const DbfRecords &records, const DbfHeader &header) {
  const int64_t size = records.file_size;
  return "the file of " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
         " ends inside its " + std::to_string(header.header_length) + "-byte header";
}

}  // namespace cursorcat
