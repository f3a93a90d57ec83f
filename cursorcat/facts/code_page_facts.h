// The facts of a dBase table's character set: its language driver, its
// .cpg file, the code page they name and what cursorcat decodes its text
// with.
#ifndef VRIX_CODE_PAGE_FACTS_H
#define VRIX_CODE_PAGE_FACTS_H

#include <optional>
#include <string>

#include "../output/info_writer.h"
#include "../text/encoding.h"
#include "../text/table_code_page.h"

namespace cursorcat {

// What a table's text is decoded with.
struct TableText {
  TableCodePage page;   // the code page the table names
  Decoder names;        // decodes its field names and type letters
  std::string charset;  // the character set names decodes
};

// Writes the character-set facts of a table beside cpg_name ("" for none)
// with the language-driver byte (none when the bytes stop before it),
// whose values decode from *chosen (null: not decoded); what its text is
// decoded with.
TableText WriteCodePage(const std::string &cpg_name, const Encoding *chosen,
                        const std::optional<unsigned char> &language_driver, InfoWriter *w);

}  // namespace cursorcat

#endif
