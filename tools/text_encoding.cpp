// Character-set names, language-driver code pages and the decoder into
// UTF-8: iconv on Linux, the code-page functions on Windows.
#include "text_encoding.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace cursorcat {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

enum { kLatin1CodePage = 28591, kUtf8CodePage = 65001 };

// A code page we know by number, and the name iconv knows it by.
struct KnownCodePage {
  int number;
  const char *iconv_name;
  bool multi_byte;
};

const KnownCodePage kCodePages[] = {
    {437, "CP437", false},     {737, "CP737", false},
    {850, "CP850", false},     {852, "CP852", false},
    {857, "CP857", false},     {860, "CP860", false},
    {861, "CP861", false},     {863, "CP863", false},
    {865, "CP865", false},     {866, "CP866", false},
    {874, "CP874", false},     {932, "CP932", true},
    {936, "CP936", true},      {949, "CP949", true},
    {950, "CP950", true},      {1250, "CP1250", false},
    {1251, "CP1251", false},   {1252, "CP1252", false},
    {1253, "CP1253", false},   {1254, "CP1254", false},
    {1255, "CP1255", false},   {1256, "CP1256", false},
    {1257, "CP1257", false},   {1258, "CP1258", false},
    {10000, "MACINTOSH", false}, {10007, "MAC-CYRILLIC", false},
    {10029, "MAC-CENTRALEUROPE", false}, {20866, "KOI8-R", false},
    {21866, "KOI8-U", false},  {28592, "ISO-8859-2", false},
    {28593, "ISO-8859-3", false}, {28594, "ISO-8859-4", false},
    {28595, "ISO-8859-5", false}, {28596, "ISO-8859-6", false},
    {28597, "ISO-8859-7", false}, {28598, "ISO-8859-8", false},
    {28599, "ISO-8859-9", false}, {28603, "ISO-8859-13", false},
    {28605, "ISO-8859-15", false},
};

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

// Other names people give character sets, and their code pages.
const std::pair<const char *, int> kAliases[] = {
    {"utf-8", kUtf8CodePage},  {"utf8", kUtf8CodePage},
    {"latin1", kLatin1CodePage}, {"latin-1", kLatin1CodePage},
    {"l1", kLatin1CodePage},   {"latin2", 28592},
    {"latin-2", 28592},        {"latin9", 28605},
    {"gbk", 936},              {"gb2312", 936},
    {"euc-cn", 936},           {"big5", 950},
    {"shift_jis", 932},        {"shift-jis", 932},
    {"sjis", 932},             {"euc-kr", 949},
    {"uhc", 949},              {"koi8-r", 20866},
    {"koi8-u", 21866},         {"macintosh", 10000},
    {"mac", 10000},            {"macroman", 10000},
};

// Fills *out for a code page number; false when we do not know it.
bool FromCodePage(int number, Encoding *out) {
  if (number == kUtf8CodePage) {
    *out = Encoding{Encoding::kUtf8, number, "UTF-8", "UTF-8"};
    return true;
  }
  if (number == kLatin1CodePage) {
    *out = Encoding{Encoding::kLatin1, number, "ISO-8859-1", "latin1"};
    return true;
  }
  for (const KnownCodePage &cp : kCodePages) {
    if (cp.number != number) continue;
    std::string name = cp.iconv_name;
    if (name.rfind("CP", 0) == 0) name = "cp" + name.substr(2);
    *out = Encoding{Encoding::kCodePage, number, cp.iconv_name, name};
    return true;
  }
  return false;
}

// Whether a known code page takes more than one byte per character.
bool IsMultiByte(int number) {
  for (const KnownCodePage &cp : kCodePages)
    if (cp.number == number) return cp.multi_byte;
  return true;  // unknown to us: convert whole values
}

// The number text stands for when it is all digits, else -1.
int Digits(std::string_view text) {
  if (text.empty() || text.size() > 6) return -1;
  int n = 0;
  for (char c : text) {
    if (!isdigit(static_cast<unsigned char>(c))) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The code page of an ISO-8859 part number.
int Iso8859CodePage(int part) {
  if (part == 13) return 28603;
  if (part == 15) return 28605;
  return part >= 1 && part <= 9 ? 28590 + part : -1;
}

// The code page a lower-case name stands for, or -1.
int CodePageOfName(std::string_view name) {
  for (const auto &[alias, number] : kAliases)
    if (name == alias) return number;
  for (std::string_view iso : {"iso-8859-", "iso8859-", "iso_8859-",
                               "iso8859_", "8859_", "8859-"})
    if (name.substr(0, iso.size()) == iso)
      return Iso8859CodePage(Digits(name.substr(iso.size())));
  // ESRI's .cpg spelling: 88591 for ISO-8859-1, 885915 for ISO-8859-15.
  if (name.size() > 4 && name.substr(0, 4) == "8859")
    return Iso8859CodePage(Digits(name.substr(4)));
  for (std::string_view prefix : {"windows-", "cp", "ansi ", "ansi_", "oem ",
                                  "ibm", "ms", ""})
    if (name.substr(0, prefix.size()) == prefix) {
      int n = Digits(name.substr(prefix.size()));
      if (n >= 0) return n;
    }
  return -1;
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

#if defined(_WIN32)
// Appends the UTF-8 of bytes in a code page; false, appending nothing, when
// they do not all decode.
bool AppendWide(int code_page, const char *bytes, size_t length, std::string *out) {
  if (length == 0) return true;
  int count = static_cast<int>(length);
  int wide = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, count,
                                 nullptr, 0);
  if (wide == 0) return false;
  std::wstring w(wide, L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, count, w.data(), wide);
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr,
                              nullptr);
  size_t at = out->size();
  out->resize(at + n);
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out->data() + at, n, nullptr,
                      nullptr);
  return true;
}
#endif

// Appends the UTF-8 of a code point below U+0800.
void AppendCodePoint(unsigned code, std::string *out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else {
    out->push_back(static_cast<char>(0xC0 | code >> 6));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

bool ParseEncodingName(std::string_view text, Encoding *out) {
  while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  while (!text.empty() && isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  std::string name(text);
  for (char &c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  int number = CodePageOfName(name);
  if (number >= 0 && FromCodePage(number, out)) return true;
#if !defined(_WIN32)
  // Any other set iconv converts from, by the name given.
  if (!name.empty() && number < 0) {
    iconv_t cd = iconv_open("UTF-8", std::string(text).c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      iconv_close(cd);
      *out = Encoding{Encoding::kCodePage, 0, std::string(text), std::string(text)};
      return true;
    }
  }
#endif
  return false;
}

bool EncodingFromLanguageDriver(unsigned char driver, Encoding *out) {
  for (const auto &[byte, code_page] : kDrivers)
    if (byte == driver) return FromCodePage(code_page, out);
  return false;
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

Decoder::~Decoder() {
#if !defined(_WIN32)
  if (converter_) iconv_close(static_cast<iconv_t>(converter_));
#endif
}

bool Decoder::Open(const Encoding &encoding, std::string *error) {
  if (encoding.kind == Encoding::kUtf8) return true;
  if (encoding.kind == Encoding::kLatin1) {
    single_byte_ = true;
    for (unsigned b = 0; b < 256; b++) AppendCodePoint(b, &table_[b]);
    return true;
  }
  single_byte_ = encoding.code_page != 0 && !IsMultiByte(encoding.code_page);
#if defined(_WIN32)
  code_page_ = encoding.code_page;
  CPINFO info;
  if (code_page_ == 0 || !IsValidCodePage(code_page_) ||
      !GetCPInfo(code_page_, &info)) {
    *error = "this system cannot convert from " + encoding.name;
    return false;
  }
  single_byte_ = info.MaxCharSize == 1;
  if (!single_byte_) return true;
  for (unsigned b = 0; b < 256; b++) {
    char byte = static_cast<char>(b);
    wchar_t wide[4];
    int n = MultiByteToWideChar(code_page_, MB_ERR_INVALID_CHARS, &byte, 1,
                                wide, 4);
    char utf8[16];
    int m = n > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8,
                                        nullptr, nullptr)
                  : 0;
    table_[b].assign(utf8, m > 0 ? m : 0);
  }
#else
  iconv_t cd = iconv_open("UTF-8", encoding.iconv_name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *error = "this system cannot convert from " + encoding.name;
    return false;
  }
  converter_ = cd;
  if (!single_byte_) return true;
  for (unsigned b = 0; b < 256; b++) {
    char byte = static_cast<char>(b), utf8[16];
    char *in = &byte, *o = utf8;
    size_t in_left = 1, room = sizeof utf8;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &in_left, &o, &room) != static_cast<size_t>(-1))
      table_[b].assign(utf8, o - utf8);
  }
#endif
  return true;
}

size_t Decoder::Append(const char *bytes, size_t length, std::string *out) {
  size_t bad = 0;
  if (single_byte_) {
    for (size_t i = 0; i < length; i++) {
      const std::string &utf8 = table_[static_cast<unsigned char>(bytes[i])];
      if (utf8.empty()) {
        out->append(kReplacement);
        bad++;
      } else {
        out->append(utf8);
      }
    }
    return bad;
  }
  if (converter_ || code_page_) return AppendConverted(bytes, length, out);
  const auto *p = reinterpret_cast<const unsigned char *>(bytes);
  for (size_t i = 0; i < length;) {  // UTF-8: keep what is well formed
    size_t n = Utf8SequenceLength(p + i, length - i);
    if (n == 0) {
      out->append(kReplacement);
      bad++;
      i++;
    } else {
      out->append(bytes + i, n);
      i += n;
    }
  }
  return bad;
}

// A multi-byte set through the platform's converter.
size_t Decoder::AppendConverted(const char *bytes, size_t length,
                                std::string *out) {
  size_t bad = 0;
#if defined(_WIN32)
  // Whole when it all decodes; else character by character, a lead byte
  // and the byte after it together, each byte that starts none as U+FFFD.
  if (AppendWide(code_page_, bytes, length, out)) return 0;
  for (size_t i = 0; i < length;) {
    size_t n = IsDBCSLeadByteEx(code_page_, static_cast<BYTE>(bytes[i])) &&
                       i + 1 < length
                   ? 2
                   : 1;
    if (!AppendWide(code_page_, bytes + i, n, out)) {
      out->append(kReplacement);
      bad++;
      n = 1;
    }
    i += n;
  }
#else
  auto cd = static_cast<iconv_t>(converter_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char *in = const_cast<char *>(bytes);
  size_t left = length;
  char buffer[1024];
  for (;;) {
    char *o = buffer;
    size_t room = sizeof buffer;
    size_t r = left ? iconv(cd, &in, &left, &o, &room)
                    : iconv(cd, nullptr, nullptr, &o, &room);
    out->append(buffer, o - buffer);
    if (r != static_cast<size_t>(-1)) {
      if (left == 0 && o == buffer) break;
      continue;
    }
    if (errno == E2BIG) continue;
    // A byte that starts no character, or a character cut by the end.
    out->append(kReplacement);
    bad++;
    in++;
    left--;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
#endif
  return bad;
}

}  // namespace cursorcat
