// Character-set names, language-driver code pages and the decoder into
// UTF-8, through the tables of code_pages.cpp.
#include "encoding.h"

#include <ctype.h>

namespace cursorcat {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

enum { kLatin1CodePage = 28591, kUtf8CodePage = 65001 };

// Language-driver bytes and the code pages they stand for, as dBase,
// FoxPro and GIS tools write and read them.
const std::pair<unsigned char, int> kDrivers[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},
    {0x09, 437},  {0x0A, 850},  {0x0B, 437},  {0x0D, 437},   {0x0E, 850},
    {0x0F, 437},  {0x10, 850},  {0x11, 437},  {0x12, 850},   {0x13, 932},
    {0x14, 850},  {0x15, 437},  {0x16, 850},  {0x17, 865},   {0x18, 437},
    {0x19, 437},  {0x1A, 850},  {0x1B, 437},  {0x1C, 863},   {0x1D, 850},
    {0x1F, 852},  {0x22, 852},  {0x23, 852},  {0x24, 860},   {0x25, 850},
    {0x26, 866},  {0x37, 850},  {0x40, 852},  {0x4D, 936},   {0x4E, 949},
    {0x4F, 950},  {0x50, 874},  {0x57, 1252}, {0x58, 1252},  {0x59, 1252},
    {0x64, 852},  {0x65, 866},  {0x66, 865},  {0x67, 861},   {0x6A, 737},
    {0x6B, 857},  {0x6C, 863},  {0x78, 950},  {0x79, 949},   {0x7A, 936},
    {0x7B, 932},  {0x7C, 874},  {0x7D, 1255}, {0x7E, 1256},  {0x86, 737},
    {0x87, 852},  {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0xC8, 1250},
    {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257},
};

// Fills *out for a table.
void FromTable(const CodePageTable &table, Encoding *out) {
  Encoding::Kind kind = table.number == kUtf8CodePage     ? Encoding::kUtf8
                        : table.number == kLatin1CodePage ? Encoding::kLatin1
                                                          : Encoding::kCodePage;
  *out = Encoding{kind, table.number, table.name, &table};
}

// Appends the UTF-8 of a code point below U+10000.
void AppendCodePoint(unsigned code, std::string *out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | code >> 6));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | code >> 12));
    out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Length of the well-formed UTF-8 sequence at p, or 0 when there is none.
size_t Utf8SequenceLength(const unsigned char *p, size_t left) {
  unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // overlong
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;   // overlong
    if (c == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i < length; i++)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return length;
}

// The code point of the character at p, and its length in *length; a
// byte that starts none is kUndefinedCodePoint of length 1.
unsigned NextCodePoint(const CodePageTable &table, const unsigned char *p,
                       size_t left, size_t *length) {
  *length = 1;
  unsigned code = table.bytes[p[0]];
  if (code != kUndefinedCodePoint || !table.trails || left < 2) return code;
  const TrailRange &range = table.trails[p[0]];
  if (p[1] < range.first || p[1] > range.last) return code;
  code = table.pairs[range.offset + p[1] - range.first];
  if (code != kUndefinedCodePoint) *length = 2;
  return code;
}

// Whether a code point is a control character: C0, DEL or C1.
bool IsControl(unsigned code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

// Appends each byte as \xHH.
void AppendByteEscapes(const unsigned char *p, size_t n, std::string *out) {
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; i++) {
    const char escape[] = {'\\', 'x', kHex[p[i] >> 4], kHex[p[i] & 15]};
    out->append(escape, sizeof escape);
  }
}

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char &c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool ParseEncodingName(std::string_view text, Encoding *out) {
  while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  while (!text.empty() && isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  const std::string name = LowerAscii(text);
  for (size_t i = 0; i < kCodePageTableCount; i++)
    for (const char *const *n = kCodePageTables[i].names; *n; n++)
      if (name == *n) {
        FromTable(kCodePageTables[i], out);
        return true;
      }
  return false;
}

bool EncodingFromLanguageDriver(unsigned char driver, Encoding *out) {
  for (const auto &[byte, code_page] : kDrivers) {
    if (byte != driver) continue;
    for (size_t i = 0; i < kCodePageTableCount; i++)
      if (kCodePageTables[i].number == code_page) {
        FromTable(kCodePageTables[i], out);
        return true;
      }
  }
  return false;
}

std::string EncodingList() {
  std::string list;
  for (size_t i = 0; i < kCodePageTableCount; i++) {
    const CodePageTable &table = kCodePageTables[i];
    list += table.name;
    list += ':';
    // The first name is the message name in lower case.
    for (const char *const *n = table.names + 1; *n; n++)
      list.append(n == table.names + 1 ? " " : ", ").append(*n);
    list += '\n';
  }
  return list;
}

bool IsUtf8(const char *bytes, size_t length) {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes);
  for (size_t i = 0; i < length;) {
    size_t n = Utf8SequenceLength(p + i, length - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void Decoder::Open(const Encoding &encoding) {
  table_ = encoding.table && encoding.table->bytes ? encoding.table : nullptr;
}

size_t Decoder::Append(const char *bytes, size_t length, std::string *out) const {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes);
  size_t bad = 0;
  for (size_t i = 0, n; i < length; i += n) {
    if (table_) {
      unsigned code = NextCodePoint(*table_, p + i, length - i, &n);
      if (code != kUndefinedCodePoint) {
        AppendCodePoint(code, out);
        continue;
      }
    } else if ((n = Utf8SequenceLength(p + i, length - i)) > 0) {
      out->append(bytes + i, n);  // UTF-8: keep what is well formed
      continue;
    }
    out->append(kReplacement);
    bad++;
    n = 1;
  }
  return bad;
}

Escapes Decoder::AppendEscaped(const char *bytes, size_t length, std::string *out) const {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes);
  Escapes escapes;
  for (size_t i = 0, n; i < length; i += n) {
    unsigned code = kUndefinedCodePoint;
    if (table_) {
      code = NextCodePoint(*table_, p + i, length - i, &n);
    } else if ((n = Utf8SequenceLength(p + i, length - i)) == 0) {
      n = 1;
    } else {
      // Only the one-byte and C2 xx sequences can be control characters.
      code = n == 1 ? p[i] : n == 2 && p[i] == 0xC2 ? p[i + 1] : 0xA0;
    }
    if (code == kUndefinedCodePoint || IsControl(code)) {
      AppendByteEscapes(p + i, n, out);
      (code == kUndefinedCodePoint ? escapes.undecoded : escapes.controls) += n;
    } else if (code == '\\') {
      out->append("\\\\");
    } else if (table_) {
      AppendCodePoint(code, out);
    } else {
      out->append(bytes + i, n);
    }
  }
  return escapes;
}

}  // namespace cursorcat
