// The values --info's facts are made of besides the writers' own: a byte
// in hex, a number that may not exist, and the file's bytes as text.
#ifndef VRIX_FACT_VALUES_H
#define VRIX_FACT_VALUES_H

#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <string>

#include "../output/info_writer.h"
#include "../text/encoding.h"

namespace cursorcat {

// "0x03".
std::string Hex(unsigned value);

// An optional number: None() when there is none.
template <typename T>
InfoValue NumberOr(const std::optional<T> &n) {
  return n ? Number(static_cast<int64_t>(*n)) : None();
}

// A line or record number counted from 1, 0 standing for none.
InfoValue LineOr(int64_t line);

// Bytes of the file as text: those the decoder does not decode, and
// control characters, as \xHH, followed in the text output by a word
// saying why (charset names what the decoder decodes).
InfoValue Escaped(const Decoder &decoder, const std::string &charset, const char *bytes,
                  size_t length);

}  // namespace cursorcat

#endif
