// A table's code page from its .cpg file or its language-driver byte.
#include "table_code_page.h"

#include <stdio.h>

#include <filesystem>

namespace cursorcat {

namespace {

// The .cpg file beside a table: its name with the extension .cpg in any
// case; "" when there is none. It is named as its folder lists it: where
// the file system ignores case, x.cpg opens x.CPG too, and messages then
// name x.CPG as on every other system.
std::string CpgFile(const std::string &file) {
  namespace fs = std::filesystem;
  fs::path table(file);
  fs::path exact = fs::path(table).replace_extension(".cpg");
  std::error_code ec;
  const bool opens = fs::is_regular_file(exact, ec);
  const std::string lower = LowerAscii(exact.filename().string());
  fs::path dir = table.has_parent_path() ? table.parent_path() : fs::path(".");
  std::string found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path &p = it->path();
    const bool named = opens ? LowerAscii(p.filename().string()) == lower
                             : p.stem() == table.stem() &&
                                   LowerAscii(p.extension().string()) == ".cpg";
    if (!named || !it->is_regular_file(ec)) continue;
    if (p.filename() == exact.filename()) return p.string();
    if (found.empty()) found = p.string();
  }
  return found.empty() && opens ? exact.string() : found;
}

// The name a .cpg file holds, without a UTF-8 byte-order mark and the
// blanks and NULs around it (writers pad with either).
std::string CpgName(const std::string &path) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "";
  char text[64];
  size_t n = fread(text, 1, sizeof text, f);
  fclose(f);
  std::string name(text, n);
  if (name.compare(0, 3, "\xEF\xBB\xBF") == 0) name.erase(0, 3);
  const char *blank = " \t\r\n\v\f";
  name.erase(name.find_last_not_of(std::string(blank) + '\0') + 1);
  name.erase(0, name.find_first_not_of(std::string(blank) + '\0'));
  return name;
}

}  // namespace

TableCodePage TableEncoding(const std::string &file, unsigned char language_driver) {
  TableCodePage page;
  const std::string cpg = file.empty() ? "" : CpgFile(file);
  if (!cpg.empty()) {
    std::string name = CpgName(cpg);
    page.cpg_file = std::filesystem::path(cpg).filename().string();
    page.cpg_text = name;
    page.source = page.cpg_file + " file";
    page.known = page.from_cpg = ParseEncodingName(name, &page.encoding);
    if (page.known) return page;
    page.cpg_ignored = true;
    if (!name.empty()) page.unknown = "the " + page.source + " names '" + name + "'";
  }
  char byte[8];
  snprintf(byte, sizeof byte, "0x%02X", language_driver);
  page.known = EncodingFromLanguageDriver(language_driver, &page.encoding);
  if (page.known) {
    page.source = std::string("language driver ") + byte;
    page.unknown.clear();
  } else if (language_driver != 0 && page.unknown.empty()) {
    page.unknown = std::string("the language driver ") + byte + " names a code page";
  }
  return page;
}

std::string NotUtf8Hint(const TableCodePage &page) {
  const std::string give = "; give its character set with --encoding "
                           "(cursorcat --list-encodings names them)";
  if (!page.wide_mark.empty())
    return ": the file is " + page.wide_mark +
           ", as its byte-order mark says, which the plug-in reads as bytes; "
           "convert the file to UTF-8 to read it";
  if (page.known && page.encoding.kind == Encoding::kUtf8)
    return ", though the " + page.source + " says it is" + give;
  if (!page.unknown.empty())
    return "; " + page.unknown + ", which cursorcat cannot decode" + give;
  return ", and nothing in the file names its character set" + give;
}

}  // namespace cursorcat
