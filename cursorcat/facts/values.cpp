// The values the facts share.
#include "values.h"

#include <stdio.h>

namespace cursorcat {

// Pads to two digits, so 3 gives "0x03"; the buffer has room for five digits at most.
std::string Hex(unsigned value) {
  char text[8];
  snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

InfoValue LineOr(int64_t line) { return line > 0 ? Number(line) : None(); }

InfoValue Escaped(const Decoder &decoder, const std::string &charset, const char *bytes,
                  size_t length) {
  std::string text;
  const Escapes e = decoder.AppendEscaped(bytes, length, &text);
  std::string why;
  if (e.undecoded > 0) why = "not " + charset;
  // Joins the reasons with a comma only when both apply: one undecoded byte and two control bytes
  // under UTF-8 give "not UTF-8, control bytes".
  if (e.controls > 0)
    why += std::string(why.empty() ? "" : ", ") +
           (e.controls == 1 ? "a control byte" : "control bytes");
  return Worded(Text(text), why.empty() ? text : text + " (\\xHH: " + why + ")");
}

}  // namespace cursorcat
