// The version, date, lengths, record count, character set and fields of a
// table's header.
#include "table_facts.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <optional>

#include "../../dbf/dbf_header_facts.h"
#include "../checks/dbf_checks.h"
#include "code_page_facts.h"
#include "values.h"

namespace cursorcat {

namespace {

// The header facts a table's first read holds, each only when the read
// reaches its bytes: a file the plug-in refuses may be shorter than a
// header.
struct HeaderFacts {
  std::optional<unsigned char> version;
  std::optional<unsigned> year, month, day;  // of the last update
  std::optional<uint32_t> record_count;
  std::optional<int32_t> header_length;
  std::optional<int32_t> record_length;
  std::optional<unsigned char> language_driver;
};

// Reads the header facts from the first count bytes: the numbers are
// taken from a header padded with zeros, and kept where the bytes were
// there.
HeaderFacts ReadHeaderFacts(const std::vector<unsigned char> &bytes, size_t count) {
  count = std::min(count, bytes.size());
  unsigned char head[kDBFHeaderSize] = {};
  std::copy_n(bytes.begin(), std::min<size_t>(count, kDBFHeaderSize), head);
  const DBFHeaderNumbers numbers = DBFCheckOpen(head, kDBFHeaderSize).numbers;
  auto holds = [&](size_t at, size_t width) { return count >= at + width; };
  HeaderFacts f;
  if (holds(kDBFVersionByte, 1)) f.version = head[kDBFVersionByte];
  if (holds(kDBFUpdateDateAt, 3)) {
    f.year = 1900 + head[kDBFUpdateDateAt];
    f.month = head[kDBFUpdateDateAt + 1];
    f.day = head[kDBFUpdateDateAt + 2];
  }
  if (holds(kDBFRecordCountAt, 4)) f.record_count = DBFRecordCount(head);
  if (holds(kDBFHeaderLengthAt, 2)) f.header_length = numbers.header_length;
  if (holds(kDBFRecordLengthAt, 2)) f.record_length = numbers.record_length;
  if (holds(kDBFLanguageDriverByte, 1)) f.language_driver = head[kDBFLanguageDriverByte];
  return f;
}

// Whether year-month-day is a day of the calendar.
bool IsDate(unsigned year, unsigned month, unsigned day) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The date of the last update, flagged when the bytes make no date.
void WriteUpdateDate(const HeaderFacts &f, InfoWriter *w) {
  if (!f.year) {
    w->Fact("last update", "last_update", None());
    w->Fact("", "last_update_is_date", None());
    return;
  }
  char date[32];
  snprintf(date, sizeof date, "%04u-%02u-%02u", *f.year, *f.month, *f.day);
  const bool is_date = IsDate(*f.year, *f.month, *f.day);
  w->Fact("last update", "last_update",
          Worded(Text(date), std::string(date) + (is_date ? "" : ", which is no date")));
  w->Fact("", "last_update_is_date", JsonOnly(Flag(is_date)));
}

// The name of a version byte, or null for one no writer we know uses.
const char *KnownVersionName(unsigned char version) {
  const char *name = DBFFindVersion(version).name;
  return strcmp(name, "unknown") == 0 ? nullptr : name;
}

// The version byte: a number and its name in JSON, one line of text.
void WriteVersion(const HeaderFacts &f, InfoWriter *w) {
  const char *name = f.version ? KnownVersionName(*f.version) : nullptr;
  w->Fact("version", "version",
          f.version ? Worded(Number(*f.version),
                             Hex(*f.version) + " (" + (name ? name : "unknown") + ")")
                    : None());
  w->Fact("", "version_name", JsonOnly(name ? Text(name) : None()));
}

// The number of whole field descriptors the first read holds, as the
// plug-in counts them, or as many as there are before the read ends.
int32_t ReadableDescriptors(const std::vector<unsigned char> &bytes, int32_t header_length) {
  const uint32_t count = static_cast<uint32_t>(bytes.size());
  const int32_t fields = DBFCountDescriptors(bytes.data(), count, header_length);
  if (fields >= 0) return fields;
  if (count < kDBFHeaderSize) return 0;
  return static_cast<int32_t>((count - kDBFHeaderSize) / kDBFDescriptorSize);
}

// The field list that is not read: none of the header's bytes say where
// it is, or its descriptors are of another layout.
void WriteNoFields(InfoWriter *w) {
  w->Fact("columns the plug-in shows", "columns", None());
  w->Fact("fields", "fields", None());
}

// Each field as the plug-in reads it: column number, name, type letter,
// width, decimals and offset in the record; names and type letters in
// the character set the text is decoded with.
void WriteFields(const std::vector<unsigned char> &bytes, const HeaderFacts &f, bool refused,
                 const TableText &text, InfoWriter *w) {
  const unsigned char *b = bytes.data();
  if (!f.header_length) {
    WriteNoFields(w);
    return;
  }
  const int32_t count = ReadableDescriptors(bytes, *f.header_length);
  w->Fact("columns the plug-in shows", "columns", refused ? None() : Number(count));
  w->Begin(refused ? "fields" : "fields, each a column", "fields", true);
  DBFFieldWalk walk;
  for (int32_t i = 0; i < count; i++) {
    DBFFieldPlace place;
    DBFNextField(b, i, f.record_length.value_or(0), &walk, &place);
    int32_t length;
    const char *name = DBFFieldName(b, i, &length);
    const unsigned char *d = DBFDescriptor(b, i);
    w->BeginItem();
    w->Fact("column", "column", Number(i + 1));
    w->Fact("name", "name", Escaped(text.names, text.charset, name, static_cast<size_t>(length)));
    w->Fact("type", "type",
            Escaped(text.names, text.charset, reinterpret_cast<const char *>(d + kDBFTypeByte), 1));
    w->Fact("width", "width", Number(place.width));
    w->Fact("decimals", "decimals", Number(d[kDBFDecimalsByte]));
    w->Fact("offset", "offset", Number(place.offset));
    w->End();
  }
  w->End();
}

// Whether a table's version byte marks a header that holds its numbers
// where the 32-byte header does: dBase II's 8-byte header does not.
bool HasThe32ByteHeader(unsigned char version) {
  return DBFFindVersion(version).header_size >= kDBFHeaderSize;
}

}  // namespace

// The field list of a refused table of another descriptor layout is not
// read as 32-byte descriptors, nor the header of a refused table of
// another header layout as a 32-byte one.
TableCodePage WriteTableFacts(const std::vector<unsigned char> &bytes,
                              const std::string &refusal, const std::string &cpg_name,
                              const Encoding *chosen, InfoWriter *w) {
  const bool refused = !refusal.empty();
  const bool other_header =
      refused && !bytes.empty() && !HasThe32ByteHeader(bytes[kDBFVersionByte]);
  const HeaderFacts f = ReadHeaderFacts(bytes, other_header ? 1 : bytes.size());
  WriteVersion(f, w);
  WriteUpdateDate(f, w);
  w->Fact("header length", "header_length", NumberOr(f.header_length));
  w->Fact("record length", "record_length", NumberOr(f.record_length));
  w->Fact("records in the header", "header_records", NumberOr(f.record_count));
  const TableText text = WriteCodePage(cpg_name, chosen, f.language_driver, w);
  if (refused && !OtherDescriptorLayout(f.version.value_or(0)).empty()) WriteNoFields(w);
  else WriteFields(bytes, f, refused, text, w);
  w->Fact("refused by the plug-in", "refused", refused ? Text(refusal) : None());
  return text.page;
}

}  // namespace cursorcat
