// Character sets cursorcat decodes values from: names as people and .cpg
// files write them, the code pages a dBase language-driver byte stands for,
// the decoder into UTF-8 and a UTF-8 check.
#ifndef VRIX_TEXT_ENCODING_H
#define VRIX_TEXT_ENCODING_H

#include <stddef.h>

#include <string>
#include <string_view>

namespace cursorcat {

// One character set. kCodePage goes through the platform's converter:
// iconv by iconv_name, or the Windows code-page functions by code_page.
struct Encoding {
  enum Kind { kUtf8, kLatin1, kCodePage };
  Kind kind = kUtf8;
  int code_page = 0;       // Windows code page number; 0 when there is none
  std::string iconv_name;  // the name iconv knows it by
  std::string name;        // as messages show it, e.g. "cp1252"
};

// The character set a name stands for ("cp1252", "windows-1252", "1252",
// "ANSI 1252", "ISO-8859-2", "88592", "latin1", "UTF-8", "GBK", ...), in
// any case; false when the name is none we know.
bool ParseEncodingName(std::string_view text, Encoding *out);

// The code page a dBase table's language-driver byte (header byte 29)
// names; false for 0 and for drivers whose code page we do not know.
bool EncodingFromLanguageDriver(unsigned char driver, Encoding *out);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsUtf8(const char *bytes, size_t length);

// Decodes values from one character set into UTF-8. Bytes that do not
// decode are written as U+FFFD and counted.
class Decoder {
 public:
  Decoder() = default;
  Decoder(const Decoder &) = delete;
  Decoder &operator=(const Decoder &) = delete;
  ~Decoder();

  // False, with *error set, when this platform cannot convert from it.
  bool Open(const Encoding &encoding, std::string *error);
  // Appends the UTF-8 text of the bytes; returns how many bytes did not
  // decode.
  size_t Append(const char *bytes, size_t length, std::string *out);

 private:
  size_t AppendConverted(const char *bytes, size_t length, std::string *out);

  bool single_byte_ = false;  // decoded through table_
  std::string table_[256];    // UTF-8 of each byte; "" when it does not decode
  void *converter_ = nullptr;  // iconv_t, for multi-byte sets on Linux
  int code_page_ = 0;          // for multi-byte sets on Windows
};

}  // namespace cursorcat

#endif
