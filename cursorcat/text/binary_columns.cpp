// Binary fields of FoxPro tables, told by the version byte and each
// field descriptor's type and width.
#include "binary_columns.h"

#include "../../dbf/dbf_header_facts.h"

namespace cursorcat {

namespace {

enum { kMemoPointerWidth = 4 };

// Whether a field of this type and width holds binary bytes. In a FoxPro
// table the I, Y, T, B fields and the 4-byte memo pointers are binary; a
// dBase table's B or M field holds its memo block number as 10 digits.
bool IsBinaryField(bool foxpro, char type, int width) {
  if (type == '0') return true;  // _NullFlags: one bit per nullable field
  if (!foxpro) return false;
  switch (type) {
    case 'I':  // integer, 4 bytes little-endian
    case 'Y':  // currency, 8-byte integer of ten-thousandths
    case 'T':  // datetime, two 4-byte integers: day and milliseconds
    case 'B':  // double
    case 'Q':  // varbinary
      return true;
    case 'M':  // memo, general, picture and blob: a block pointer
    case 'G':
    case 'P':
    case 'W':
      return width == kMemoPointerWidth;
    default:
      return false;
  }
}

}  // namespace

std::vector<int> BinaryFieldWidths(const unsigned char *bytes, size_t count,
                                   int32_t columns) {
  std::vector<int> widths(columns > 0 ? columns : 0, 0);
  if (count <= kDBFVersionByte) return widths;
  const bool foxpro = DBFFindVersion(bytes[kDBFVersionByte]).foxpro;
  for (int32_t i = 0; i < columns; i++) {
    const size_t end = kDBFHeaderSize + (static_cast<size_t>(i) + 1) * kDBFDescriptorSize;
    if (end > count) break;
    const unsigned char *d = DBFDescriptor(bytes, i);
    int width = d[kDBFWidthByte];
    if (IsBinaryField(foxpro, static_cast<char>(d[kDBFTypeByte]), width))
      widths[i] = width;
  }
  return widths;
}

void AppendFieldHex(const char *bytes, size_t length, int width, std::string *out) {
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < length || i < static_cast<size_t>(width); i++) {
    unsigned char c = i < length ? static_cast<unsigned char>(bytes[i]) : ' ';
    out->push_back(kHex[c >> 4]);
    out->push_back(kHex[c & 15]);
  }
}

}  // namespace cursorcat
