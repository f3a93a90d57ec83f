// Which dBase fields cursorcat writes as hex, and the hex it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/binary_columns.h"

namespace {

struct FieldCase {
  unsigned char version;
  char type;
  int width;
  bool binary;
};

// A header of the version byte and one descriptor per field.
std::vector<unsigned char> Header(unsigned char version,
                                  const std::vector<FieldCase> &fields) {
  std::vector<unsigned char> bytes(32, 0);
  bytes[0] = version;
  for (const FieldCase &f : fields) {
    std::vector<unsigned char> d(32, 0);
    d[0] = 'F';
    d[11] = static_cast<unsigned char>(f.type);
    d[16] = static_cast<unsigned char>(f.width);
    bytes.insert(bytes.end(), d.begin(), d.end());
  }
  bytes.push_back(0x0D);
  return bytes;
}

TEST(BinaryColumnsTest, FoxProBinaryTypesAndMemoPointersOnly) {
  const FieldCase cases[] = {
      // Visual FoxPro, with and without autoincrement or varchar fields.
      {0x30, 'I', 4, true},  {0x30, 'Y', 8, true},  {0x30, 'T', 8, true},
      {0x30, 'B', 8, true},  {0x30, 'M', 4, true},  {0x30, 'G', 4, true},
      {0x30, 'P', 4, true},  {0x30, 'W', 4, true},  {0x32, 'Q', 10, true},
      {0x31, 'I', 4, true},  {0x32, '0', 2, true},  {0x30, '0', 1, true},
      {0x30, 'C', 10, false}, {0x30, 'N', 8, false}, {0x30, 'D', 8, false},
      {0x30, 'L', 1, false}, {0x32, 'V', 10, false},
      // FoxPro 2 keeps memo block numbers as digits.
      {0xF5, 'M', 10, false}, {0xF5, 'G', 10, false}, {0xF5, 'I', 4, true},
      // dBase: B and M hold block numbers as digits, I is no type of its
      // own in 32-byte descriptors; _NullFlags is binary wherever it is.
      {0x03, 'B', 10, false}, {0x83, 'M', 10, false}, {0x8B, 'B', 10, false},
      {0x03, 'I', 4, false},  {0x03, 'T', 8, false},  {0x83, 'G', 4, false},
      {0x03, '0', 1, true},
  };
  for (const FieldCase &c : cases) {
    std::vector<unsigned char> header = Header(c.version, {c});
    std::vector<int> widths =
        cursorcat::BinaryFieldWidths(header.data(), header.size(), 1);
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(widths[0], c.binary ? c.width : 0)
        << "version " << int(c.version) << " type " << c.type << " width " << c.width;
  }
}

TEST(BinaryColumnsTest, ColumnsBeyondTheBytesAreText) {
  std::vector<unsigned char> header = Header(0x30, {{0x30, 'I', 4, true}, {0x30, 'Y', 8, true}});
  EXPECT_EQ(cursorcat::BinaryFieldWidths(header.data(), header.size(), 3),
            (std::vector<int>{4, 8, 0}));
  EXPECT_EQ(cursorcat::BinaryFieldWidths(header.data(), 64, 2), (std::vector<int>{4, 0}));
  EXPECT_EQ(cursorcat::BinaryFieldWidths(header.data(), 0, 1), (std::vector<int>{0}));
}

// Lowercase hex of every byte; the spaces the cursor dropped from the end
// come back up to the field's width.
TEST(BinaryColumnsTest, HexGivesBackTheStoredBytes) {
  const struct {
    std::string value;
    int width;
    const char *hex;
  } cases[] = {
      {std::string("\x01\x00\xAB\xFF", 4), 4, "0100abff"},
      {"\x01\x02\x03", 4, "01020320"},
      {"", 4, "20202020"},
      {"\x7F", 1, "7f"},
  };
  for (const auto &c : cases) {
    std::string out = "[";
    cursorcat::AppendFieldHex(c.value.data(), c.value.size(), c.width, &out);
    EXPECT_EQ(out, std::string("[") + c.hex);
  }
}

}  // namespace
