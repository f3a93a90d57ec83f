// Character sets cursorcat decodes values from: names as people and .cpg
// files write them, the code pages a dBase language-driver byte stands for,
// the decoder into UTF-8 and a UTF-8 check.
#ifndef VRIX_ENCODING_H
#define VRIX_ENCODING_H

#include <stddef.h>

#include <string>
#include <string_view>

#include "code_pages.h"

namespace cursorcat {

// One character set, decoded through its own table (code_pages.h), so the
// same bytes give the same text on every target.
struct Encoding {
  enum Kind { kUtf8, kLatin1, kCodePage };
  Kind kind = kUtf8;
  int code_page = 0;  // Windows code page number
  std::string name;   // as messages show it, e.g. "cp1252"
  const CodePageTable *table = nullptr;
};

// The text with its ASCII letters in lower case, as names are compared.
std::string LowerAscii(std::string_view text);

// The character set a name stands for ("cp1252", "windows-1252", "1252",
// "ANSI 1252", "ISO-8859-2", "88592", "latin1", "UTF-8", "GBK", ...), in
// any case, spaces around it ignored; false when the name is none we know.
bool ParseEncodingName(std::string_view text, Encoding *out);

// The code page a dBase table's language-driver byte (header byte 29)
// names; false for 0 and for drivers whose code page we do not know.
bool EncodingFromLanguageDriver(unsigned char driver, Encoding *out);

// Every name ParseEncodingName takes, one line per character set: the name
// messages show, a colon, then every other name it is taken by.
std::string EncodingList();

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsUtf8(const char *bytes, size_t length);

// What Decoder::AppendEscaped wrote as escapes.
struct Escapes {
  size_t undecoded = 0;  // bytes that stand for no character of the set
  size_t controls = 0;   // control characters
};

// Decodes values from one character set into UTF-8. Bytes that do not
// decode are written as U+FFFD and counted.
class Decoder {
 public:
  // Decodes from encoding from now on (UTF-8 until called).
  void Open(const Encoding &encoding);
  // Appends the UTF-8 text of the bytes; returns how many bytes did not
  // decode.
  size_t Append(const char *bytes, size_t length, std::string *out) const;
  // Appends the UTF-8 text of the bytes for a person to read: each byte
  // that does not decode and each byte of a control character (C0, DEL,
  // C1) as \xHH, a backslash as \\, so the text shows every byte it
  // stands for, and holds no control character and no U+FFFD.
  Escapes AppendEscaped(const char *bytes, size_t length, std::string *out) const;

 private:
  const CodePageTable *table_ = nullptr;  // null: UTF-8, kept where well formed
};

}  // namespace cursorcat

#endif
