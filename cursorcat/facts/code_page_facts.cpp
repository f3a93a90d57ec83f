// The language driver, the .cpg file, the code page and the decoding.
#include "code_page_facts.h"

#include "values.h"

namespace cursorcat {

namespace {

// The language-driver byte, a number in JSON and with the code page it
// names in the text.
void WriteLanguageDriver(const std::optional<unsigned char> &language_driver, InfoWriter *w) {
  const unsigned char driver = language_driver.value_or(0);
  Encoding named;
  const std::string driven = driver == 0 ? "none"
                             : EncodingFromLanguageDriver(driver, &named)
                                 ? named.name
                                 : "a code page cursorcat cannot decode";
  w->Fact("language driver", "language_driver",
          language_driver ? Worded(Number(driver), Hex(driver) + " (" + driven + ")") : None());
}

// The .cpg file and the code page the table names, from it or its
// language driver.
void WriteTablePage(const TableCodePage &page, unsigned char driver, InfoWriter *w) {
  const bool cpg = !page.cpg_file.empty();
  const InfoValue cpg_text =
      Escaped(Decoder(), "UTF-8", page.cpg_text.data(), page.cpg_text.size());
  w->Fact(".cpg file", "cpg_file",
          cpg ? Worded(Text(page.cpg_file),
                       page.cpg_file + ", naming '" + cpg_text.text + "'" +
                           (page.cpg_ignored ? ", which cursorcat does not know: ignored" : ""))
              : None());
  w->Fact("", "cpg_text", JsonOnly(cpg ? cpg_text : None()));
  w->Fact("code page", "code_page",
          page.known ? Worded(Text(page.encoding.name),
                              page.encoding.name + " (from the " + page.source + ")")
                     : Worded(None(), cpg || driver != 0 ? "none cursorcat can decode"
                                                         : "none named"));
  w->Fact("", "code_page_source",
          JsonOnly(!page.known     ? None()
                   : page.from_cpg ? Text("cpg file")
                                   : Text("language driver")));
}

// What the text is decoded with: --encoding's choice, else the table's
// code page for JSON, else nothing.
void WriteDecoding(const Encoding *chosen, TableText *t, InfoWriter *w) {
  t->charset = "UTF-8";
  InfoValue with = Worded(None(), "none: JSON needs UTF-8 values; CSV keeps the bytes");
  const char *source = nullptr;
  if (chosen) {
    t->names.Open(*chosen);
    t->charset = chosen->name;
    with = Worded(Text(t->charset), t->charset + " (from --encoding)");
    source = "--encoding";
  } else if (t->page.known) {
    t->names.Open(t->page.encoding);
    t->charset = t->page.encoding.name;
    with = Worded(Text(t->charset), t->charset + " for JSON; CSV keeps the bytes");
    source = "code page";
  }
  w->Fact("decoded with", "decoded_with", with);
  w->Fact("", "decoded_with_source", JsonOnly(source ? Text(source) : None()));
}

}  // namespace

TableText WriteCodePage(const std::string &cpg_name, const Encoding *chosen,
                        const std::optional<unsigned char> &language_driver, InfoWriter *w) {
  WriteLanguageDriver(language_driver, w);
  const unsigned char driver = language_driver.value_or(0);
  TableText t;
  t.page = TableEncoding(cpg_name, driver);
  WriteTablePage(t.page, driver, w);
  WriteDecoding(chosen, &t, w);
  return t;
}

}  // namespace cursorcat
