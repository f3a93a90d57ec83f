// The character set a dBase table names for its text: a .cpg file beside
// it, else its language-driver byte; and what to tell a user whose values
// are not UTF-8.
#ifndef VRIX_TABLE_CODE_PAGE_H
#define VRIX_TABLE_CODE_PAGE_H

#include <string>

#include "encoding.h"

namespace cursorcat {

// What a table (or a CSV file's byte-order mark) says of its character set.
struct TableCodePage {
  bool known = false;   // names an encoding cursorcat knows
  Encoding encoding;
  std::string source;   // "x.cpg file", "language driver 0x03"
  std::string unknown;  // what names one cursorcat does not know, or ""
  std::string wide_mark;  // a CSV file's UTF-16 or UTF-32 byte-order mark's encoding, or ""
  std::string cpg_file;   // the name of the .cpg file beside the table, or ""
  std::string cpg_text;   // the name it holds, without the blanks around it
  bool from_cpg = false;      // the .cpg file names the known encoding
  bool cpg_ignored = false;   // it names none cursorcat knows, so it is not used
};

// The code page the table file names, by a .cpg file beside it first, then
// by its language-driver byte (header byte 29); for a file of no name ("")
// by the byte alone.
TableCodePage TableEncoding(const std::string &file, unsigned char language_driver);

// Why a value that must be UTF-8 is not, and what to do: what the file
// says of its character set, if anything, then how to give one.
std::string NotUtf8Hint(const TableCodePage &page);

}  // namespace cursorcat

#endif
