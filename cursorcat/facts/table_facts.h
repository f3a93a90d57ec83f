// The facts of a dBase table's header and field list as the plug-in reads
// them, of a table it refuses too, as far as the table's bytes go.
#ifndef VRIX_TABLE_FACTS_H
#define VRIX_TABLE_FACTS_H

#include <string>
#include <vector>

#include "../output/info_writer.h"
#include "../text/encoding.h"
#include "../text/table_code_page.h"

namespace cursorcat {

// Writes the facts of a table whose first read gave bytes, refused by the
// plug-in for refusal ("" when it opens), beside cpg_name ("" for none),
// its values decoded from *chosen (null: not decoded); the code page the
// table names.
TableCodePage WriteTableFacts(const std::vector<unsigned char> &bytes,
                              const std::string &refusal, const std::string &cpg_name,
                              const Encoding *chosen, InfoWriter *w);

}  // namespace cursorcat

#endif
