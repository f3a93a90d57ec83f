// The version table and the stated record count.
#include "dbf_header_facts.h"

namespace {

// Every version byte a writer we know uses. dBase II keeps 16-byte
// descriptors after an 8-byte header; dBase 7 keeps 48-byte ones after a
// 68-byte header, with and without a memo file; the rest 32-byte ones.
// FoxPro writes Visual FoxPro tables (0x30; 0x31 with an autoincrement
// field; 0x32 with Varchar or Varbinary fields), and FoxPro 2 and FoxBASE
// tables with a memo file (0xF5, 0xFB).
const DBFVersion kVersions[] = {
    {0x02, "dBase II", 8, 16, false},
    {0x03, "dBase III or later, without memo", kDBFHeaderSize, kDBFDescriptorSize, false},
    {0x04, "dBase 7", 68, 48, false},
    {0x05, "dBase V", kDBFHeaderSize, kDBFDescriptorSize, false},
    {0x30, "Visual FoxPro", kDBFHeaderSize, kDBFDescriptorSize, true},
    {0x31, "Visual FoxPro with an autoincrement field", kDBFHeaderSize, kDBFDescriptorSize, true},
    {0x32, "Visual FoxPro with Varchar or Varbinary fields", kDBFHeaderSize, kDBFDescriptorSize,
     true},
    {0x43, "dBase IV SQL table", kDBFHeaderSize, kDBFDescriptorSize, false},
    {0x63, "dBase IV SQL system file", kDBFHeaderSize, kDBFDescriptorSize, false},
    {0x7B, "dBase IV with memo", kDBFHeaderSize, kDBFDescriptorSize, false},
    {0x83, "dBase III with memo", kDBFHeaderSize, kDBFDescriptorSize, false},
    {0x8B, "dBase IV with memo", kDBFHeaderSize, kDBFDescriptorSize, false},
    {0x8C, "dBase 7 with memo", 68, 48, false},
    {0xCB, "dBase IV SQL table with memo", kDBFHeaderSize, kDBFDescriptorSize, false},
    {0xF5, "FoxPro 2 with memo", kDBFHeaderSize, kDBFDescriptorSize, true},
    {0xFB, "FoxBASE", kDBFHeaderSize, kDBFDescriptorSize, true},
};

}  // namespace

DBFVersion DBFFindVersion(unsigned char byte) {
  for (const DBFVersion &v : kVersions)
    if (v.byte == byte) return v;
  return {byte, "unknown", kDBFHeaderSize, kDBFDescriptorSize, false};
}

uint32_t DBFRecordCount(const unsigned char *bytes) {
  const unsigned char *p = bytes + kDBFRecordCountAt;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
