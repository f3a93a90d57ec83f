// cursorcat's own parts: character-set names, language-driver code pages,
// the UTF-8 check; and its JSON output over the corpus of
// real tables, which must be valid UTF-8 JSON whatever the tables hold.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "checks/csv_checks.h"
#include "checks/csv_quoting.h"
#include "checks/dbf_checks.h"
#include "checks/row_numbers.h"
#include "one_shot_pipe.h"
#include "test_support.h"
#include "text/encoding.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#endif

using cursorcat::Encoding;

namespace {

struct NameCase {
  const char *name;
  bool known;
  Encoding::Kind kind;
  int code_page;
};


const NameCase kNames[] = {
    {"cp1252", true, Encoding::kCodePage, 1252},
    {"CP1252", true, Encoding::kCodePage, 1252},
    {"windows-1252", true, Encoding::kCodePage, 1252},
    {"1252", true, Encoding::kCodePage, 1252},
    {"ANSI 1251", true, Encoding::kCodePage, 1251},
    {" 1251\r\n", true, Encoding::kCodePage, 1251},  // as a .cpg file holds it
    {"cp850", true, Encoding::kCodePage, 850},
    {"IBM437", true, Encoding::kCodePage, 437},
    {"ISO-8859-2", true, Encoding::kCodePage, 28592},
    {"iso8859_15", true, Encoding::kCodePage, 28605},
    {"88592", true, Encoding::kCodePage, 28592},
    {"GBK", true, Encoding::kCodePage, 936},
    {"big5", true, Encoding::kCodePage, 950},
    {"latin1", true, Encoding::kLatin1, 28591},
    {"ISO-8859-1", true, Encoding::kLatin1, 28591},
    {"88591", true, Encoding::kLatin1, 28591},
    {"UTF-8", true, Encoding::kUtf8, 65001},
    {"utf8", true, Encoding::kUtf8, 65001},
    {"", false, Encoding::kUtf8, 0},
    {"nowhere-1", false, Encoding::kUtf8, 0},
    {"cp99999", false, Encoding::kUtf8, 0},
    {"ISO-8859-99", false, Encoding::kUtf8, 0},
};

class EncodingNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EncodingNameTest, NamesAsPeopleAndCpgFilesWriteThem) {
  Encoding e;
  ASSERT_EQ(cursorcat::ParseEncodingName(GetParam().name, &e), GetParam().known);
  if (!GetParam().known) return;
  EXPECT_EQ(e.kind, GetParam().kind);
  EXPECT_EQ(e.code_page, GetParam().code_page);
}

// Test names from the character-set name, its letters and digits only.
std::string CaseName(const char *text) {
  std::string name;
  for (const char *p = text; *p; p++)
    if (isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name.empty() ? "Empty" : name;
}

// Listings show the case name, not the raw text (which may hold a line end).
void PrintTo(const NameCase &c, std::ostream *out) { *out << CaseName(c.name); }

INSTANTIATE_TEST_SUITE_P(Names, EncodingNameTest, ::testing::ValuesIn(kNames),
                         [](const auto &info) {
                           return CaseName(info.param.name) + "_" +
                                  std::to_string(info.index);
                         });

TEST(LanguageDriverTest, KnownDriversNameTheirCodePagesAndOthersNone) {
  const std::pair<unsigned char, int> drivers[] = {
      {0x01, 437}, {0x02, 850}, {0x03, 1252}, {0x57, 1252}, {0x26, 866},
      {0x4D, 936}, {0x7A, 936}, {0x7B, 932}, {0xC8, 1250}, {0xC9, 1251},
      {0xCB, 1253}, {0x64, 852}};
  for (auto [driver, code_page] : drivers) {
    Encoding e;
    ASSERT_TRUE(cursorcat::EncodingFromLanguageDriver(driver, &e)) << int(driver);
    EXPECT_EQ(e.code_page, code_page) << int(driver);
  }
  // None named, and Mazovia and Kamenicky, which no converter here knows.
  for (unsigned char driver : {0x00, 0x69, 0x68, 0xFF}) {
    Encoding e;
    EXPECT_FALSE(cursorcat::EncodingFromLanguageDriver(driver, &e)) << int(driver);
  }
}

TEST(Utf8Test, WellFormedOnly) {
  using std::string;
  const std::pair<string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"K\xC3\xB6ln", true},
      {"\xE2\x82\xAC", true},          // U+20AC
      {"\xF0\x9F\x98\x80", true},      // U+1F600
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {string("\0", 1), true},
      {"K\xF6ln", false},              // latin-1
      {"\xC3", false},                 // cut short
      {"\xE2\x82", false},
      {"\xE2\x82\x41", false},        // a third byte that continues nothing
      {"\xF0\x9F\x98\x41", false},    // a bad fourth byte
      {"\xF0\x9F\x41\x80", false},    // a bad third byte
      {"\x80", false},                 // a lone continuation byte
      {"\xC0\x80", false},             // overlong
      {"\xE0\x80\xAF", false},
      {"\xF0\x80\x80\xAF", false},
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\xFF", false},
  };
  for (const auto &[bytes, valid] : cases)
    EXPECT_EQ(cursorcat::IsUtf8(bytes.data(), bytes.size()), valid)
        << ::testing::PrintToString(bytes);
}

// Text for a person to read shows every byte: one that does not decode,
// and each byte of a control character, as \xHH, a backslash doubled;
// what decodes stays as it is.
TEST(EscapedTextTest, BytesThatAreNoTextAreEscaped) {
  cursorcat::Encoding cp1252, latin1;
  ASSERT_TRUE(cursorcat::ParseEncodingName("cp1252", &cp1252));
  ASSERT_TRUE(cursorcat::ParseEncodingName("latin1", &latin1));
  const struct {
    const cursorcat::Encoding *encoding;  // null: UTF-8
    std::string bytes;
    const char *text;
    size_t undecoded, controls;
  } cases[] = {
      {nullptr, "NAME", "NAME", 0, 0},
      {nullptr, "NAM\xC9", "NAM\\xC9", 1, 0},
      {nullptr, "K\xC3\xB6ln", "K\xC3\xB6ln", 0, 0},
      {nullptr, std::string("\0", 1), "\\x00", 0, 1},
      {nullptr, "a\tb\x7F", "a\\x09b\\x7F", 0, 2},
      {nullptr, "\xC2\x85", "\\xC2\\x85", 0, 2},  // U+0085, a C1 control
      {nullptr, "a\\b", "a\\\\b", 0, 0},
      {&cp1252, "NAM\xC9", "NAM\xC3\x89", 0, 0},
      {&cp1252, "\x81x", "\\x81x", 1, 0},  // no character in cp1252
      {&latin1, "\x85", "\\x85", 0, 1},
  };
  for (const auto &c : cases) {
    cursorcat::Decoder decoder;
    if (c.encoding) decoder.Open(*c.encoding);
    std::string text;
    const cursorcat::Escapes e = decoder.AppendEscaped(c.bytes.data(), c.bytes.size(), &text);
    EXPECT_EQ(text, c.text) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(e.undecoded, c.undecoded) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(e.controls, c.controls) << ::testing::PrintToString(c.bytes);
  }
}

// Lines and CR LF pairs that the reader's buffer refills cut still count as
// one line each; cut rows and the long line get their own line numbers.
TEST(CsvLossTest, LinesAcrossTheScansChunksKeepTheirNumbers) {
  std::string bytes;
  int64_t line = 1;
  while (bytes.size() < 65536 - 200) bytes += "a,b\n", line++;
  bytes += std::string(65535 - bytes.size(), 'p') + "\r\n";  // CR LF cut by the chunk
  line++;
  std::string wide;
  for (int i = 0; i < 300; i++) wide += (i ? ",f" : "f") + std::to_string(i);
  while (bytes.size() < 2 * 65536 - 60) bytes += "c\r", line++;
  int64_t wide_line = line;
  bytes += wide + "\n\n" + wide + "\n";  // the first cut 60 bytes in
  line += 3;
  int64_t long_line = line;
  bytes += std::string(9000, 'z') + "\n" + wide + "\n";
  cursorcat::CsvLoss loss;
  ASSERT_TRUE(
      cursorcat::ScanCsvLoss(testsupport::WriteTempFile("chunks.csv", bytes), false, &loss));
  EXPECT_EQ(loss.first_cut_line, wide_line);
  EXPECT_EQ(loss.first_cut_fields, 300);
  EXPECT_EQ(loss.cut_lines, 2);  // not the one after the long line
  EXPECT_EQ(loss.long_line, long_line);
}

// The counts of a full pass of the reader: what the cursor gives, what the
// rules drop, and the line ends of each kind, a CR LF a refill cuts
// included (the first line fills the reader's first read to its CR); the
// lines of the rows only, when the pass stops where they end.
TEST(CsvLossTest, CountsOfAFullPass) {
  std::string wide = "a";
  for (int i = 0; i < 130; i++) wide += ",b";
  const std::string first(8191, 'p');
  const struct {
    const char *what;
    std::string bytes;
    std::vector<int64_t> want;  // rows, empty, lf, crlf, cr, widest, longest, read, cut, long
  } cases[] = {
      {"each kind of line end", "a,b\r\n\nc\rd", {3, 1, 1, 1, 1, 2, 3, 9, 0, 0}},
      {"a CR LF a refill cuts", first + "\r\nz\n", {2, 0, 1, 1, 0, 1, 8191, 8195, 0, 0}},
      {"a cut row", wide + "\n\n", {1, 1, 2, 0, 0, 131, 261, 263, 1, 0}},
      {"a long line ends the pass", "a\n" + std::string(9000, 'x') + "\nb\n",
       {1, 0, 1, 0, 0, 1, 1, 2, 0, 2}},
      {"an empty file", "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    cursorcat::CsvLoss l;
    ASSERT_TRUE(cursorcat::ScanCsvLoss(testsupport::WriteTempFile("n.csv", c.bytes), false, &l))
        << c.what;
    const cursorcat::CsvLines &f = l.file;
    EXPECT_EQ((std::vector<int64_t>{l.rows, l.empty_lines, f.lf, f.crlf, f.cr, f.widest_row,
                                    f.longest_line, l.bytes_read, l.cut_lines, l.long_line}),
              c.want)
        << c.what;
  }
}

// A pass that goes on past the line over 8191 bytes where the rows end
// takes the facts of every line of the file, that one included, as the
// lines before it: their number, ends, widest and longest, and quoting;
// the rows' own counts, and the quoting their warnings tell, stay those of
// the lines before it. The long line begins the file, so the pass reads
// on from a full buffer and then 8192 bytes at a time.
TEST(CsvLossTest, PastTheRowsEveryLineIsCounted) {
  std::string commas;
  for (int i = 0; i < 4600; i++) commas += "x,";
  const struct {
    const char *what;
    std::string bytes;
    // lines, lf, crlf, cr, widest, longest, marked lines (first, count), rows
    std::vector<int64_t> want;
  } cases[] = {
      {"each kind of line end after the long line",
       std::string(9000, 'x') + "\r\nb,c\rd\n\n\"e,f\"\ng",
       {6, 3, 1, 1, 2, 9000, 5, 1, 0}},
      {"a CR LF two reads come between", std::string(16383, 'x') + "\r\ny\n",
       {2, 1, 1, 0, 1, 16383, 0, 0, 0}},
      {"a CR last in the file", std::string(9000, 'x') + "\r", {1, 0, 0, 1, 1, 9000, 0, 0, 0}},
      {"the long line's fields", commas + "\n", {1, 1, 0, 0, 4601, 9200, 0, 0, 0}},
      {"a comma inside quotes across reads", "\"" + std::string(9000, 'a') + ",b\"\n",
       {1, 1, 0, 0, 2, 9004, 1, 1, 0}},
      {"rows before the long line", "a,b,c\n\"p\nq\"\n" + std::string(9000, 'z'),
       {4, 3, 0, 0, 3, 9000, 2, 1, 3}},
  };
  for (const auto &c : cases) {
    cursorcat::CsvLoss l;
    ASSERT_TRUE(cursorcat::ScanCsvLoss(testsupport::WriteTempFile("p.csv", c.bytes), true, &l))
        << c.what;
    const cursorcat::CsvLines &f = l.file;
    EXPECT_EQ((std::vector<int64_t>{f.lines, f.lf, f.crlf, f.cr, f.widest_row, f.longest_line,
                                    f.quoting.first_line, f.quoting.lines, l.rows}),
              c.want)
        << c.what;
    EXPECT_GT(l.long_line, 0) << c.what;
  }
  // The quoting the warnings tell is that of the rows' lines.
  cursorcat::CsvLoss l;
  ASSERT_TRUE(cursorcat::ScanCsvLoss(
      testsupport::WriteTempFile("p.csv", std::string(9000, 'z') + "\n\"a,b\"\n"), true, &l));
  EXPECT_EQ(l.quoting.lines, 0);
  EXPECT_EQ(l.file.quoting.first_line, 2);
}

// A table's records as the cursor walks them: deleted ones, rows from the
// 0x1A end byte on, and what is left after the last whole record.
TEST(DbfRecordsTest, TheWalkCountsWhatTheCursorReads) {
  testsupport::DbfTable t;
  t.fields = {{"N", 3}};
  t.Add({"a"}).Add({"b"}, true).Add({"c"});
  t.end_marker = false;
  const std::string table = t.Bytes();
  const std::string record = t.Record({"d"});
  const struct {
    const char *what;
    std::string bytes;
    // records, deleted, rows, end byte record, rows from it, left over, ends in the header
    std::vector<int64_t> want;
  } cases[] = {
      {"the end byte alone after the records", table + "\x1A", {3, 1, 2, 0, 0, 0, 0}},
      {"no end byte", table, {3, 1, 2, 0, 0, 0, 0}},
      {"a partial record", table + "xy", {3, 1, 2, 0, 0, 2, 0}},
      {"rows after the end byte", table + "\x1A" + std::string(3, '\0') + record + "\x1A",
       {5, 1, 4, 4, 2, 0, 0}},
      {"the file ends inside its header", table.substr(0, 40), {0, 0, 0, 0, 0, 0, 1}},
  };
  for (const auto &c : cases) {
    const std::string path = testsupport::WriteTempFile("w.dbf", c.bytes);
    cursorcat::DbfHeader header;
    ASSERT_TRUE(cursorcat::ReadDbfHeader(reinterpret_cast<const unsigned char *>(table.data()),
                                         table.size(), &header));
    cursorcat::DbfRecords r;
    ASSERT_TRUE(cursorcat::ScanDbfRecords(path, header, &r)) << c.what;
    EXPECT_EQ((std::vector<int64_t>{r.records, r.deleted, r.rows, r.end_byte_record,
                                    r.rows_from_end_byte, r.left_over, r.ends_in_header}),
              c.want)
        << c.what;
    EXPECT_EQ(r.file_size, static_cast<int64_t>(c.bytes.size())) << c.what;
  }
}

// The numbers of the rows: a table's record numbers, deleted ones counted,
// and a CSV file's line numbers, empty lines and every kind of line end
// counted; 0 after the last. A header whose records have no bytes (the
// table changed since the cursor opened it) numbers nothing: its walk
// would never move on.
TEST(RowNumbersTest, NumbersComeFromTheReaders) {
  testsupport::DbfTable t;
  t.fields = {{"N", 3}};
  t.Add({"a"}, true).Add({"b"}).Add({"c"}, true).Add({"d"});
  cursorcat::DbfHeader header;
  const std::string table = t.Bytes();
  ASSERT_TRUE(cursorcat::ReadDbfHeader(reinterpret_cast<const unsigned char *>(table.data()),
                                       table.size(), &header));
  cursorcat::DbfHeader no_bytes = header;
  no_bytes.record_length = 0;
  const struct {
    const char *format;
    std::string bytes;
    const cursorcat::DbfHeader &header;
    std::vector<int64_t> numbers;  // empty: refused
  } cases[] = {
      {"dbf", table, header, {2, 4, 0}},
      {"dbf", table, no_bytes, {}},
      {"csv", "\na\r\n\rb\n\nc", header, {2, 4, 6, 0}},
      {"csv", "", header, {0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format + (" " + c.bytes));
    cursorcat::RowNumbers numbers;
    ASSERT_EQ(numbers.Open(testsupport::WriteTempFile("r.any", c.bytes), c.format, c.header),
              !c.numbers.empty());
    std::vector<int64_t> got;
    for (size_t i = 0; i < c.numbers.size(); i++) got.push_back(numbers.Next());
    EXPECT_EQ(got, c.numbers);
  }
}

struct QuotingCase {
  const char *what;
  std::string bytes;
  int64_t first_line;  // 0: no line is marked
  int64_t lines;
};

// Scans each case's bytes and checks the first marked line and the count
// of marked lines that first and count, members of the rows' quoting
// counts, hold.
template <size_t N>
void ExpectMarkedLines(const QuotingCase (&cases)[N], int64_t cursorcat::QuotingCounts::*first,
                       int64_t cursorcat::QuotingCounts::*count) {
  for (const QuotingCase &c : cases) {
    cursorcat::CsvLoss loss;
    ASSERT_TRUE(
        cursorcat::ScanCsvLoss(testsupport::WriteTempFile("q.csv", c.bytes), false, &loss))
        << c.what;
    EXPECT_EQ(loss.quoting.*first, c.first_line) << c.what;
    EXPECT_EQ(loss.quoting.*count, c.lines) << c.what;
  }
}

// Lines up to offset at, "x" each and an empty one last when at is odd;
// at / 2 + at % 2 lines. At a multiple of 8192 the reader's first refills
// end there.
std::string LinesUpTo(size_t at) {
  std::string bytes;
  while (bytes.size() + 2 <= at) bytes += "x\n";
  return bytes + std::string(at - bytes.size(), '\n');
}

// Where a standard (RFC 4180) reader keeps a comma or a line end inside a
// quoted field, which this reader splits; line numbers as the other
// warnings count them.
TEST(CsvQuotingTest, LinesAStandardReaderReadsOtherwise) {
  const size_t chunk = 65536;
  const QuotingCase cases[] = {
      {"no quotes", "a,b\nc\n", 0, 0},
      {"a comma inside quotes", "\"a,b\"\n", 1, 1},
      {"a doubled quote alone", "\"a\"\"b\",\"\"\"\"\n", 0, 0},
      {"an empty quoted field", "\"\",a,\"\"\n", 0, 0},
      {"a doubled quote last in the field", "\"a\"\"\",b\n", 0, 0},
      {"a comma after a doubled quote", "\"\"\"a,b\"\"\"\n", 1, 1},
      {"a quote inside an unquoted field", "x\"a,b\"\n", 0, 0},
      {"text after the closing quote", "\"a\"b,c\n\"a\" ,\"b,c\"\n", 2, 1},
      {"an LF inside quotes", "a,\"b\nc\",d\n", 1, 1},
      {"CR LF and CR inside quotes", "\"a\r\nb\rc\"\n", 1, 2},
      {"an LF after a doubled quote", "\"a\"\"\nb\"\n", 1, 1},
      {"a quote opening the field after a CR", "x\r\"a,b\"\n", 2, 1},
      {"empty lines count", "\n\r\n\"x,y\"\n", 3, 1},
      {"a quote never closed", "\"a\nb,c", 1, 2},
      {"one mark per line", "\"a,b\",\"c,d\"\n\"e,f\"\n", 1, 2},
      {"a doubled quote across chunks", LinesUpTo(chunk - 3) + "\"q\"\",z\"\n", 32768, 1},
      {"a field opened after a chunk's last comma", LinesUpTo(chunk - 1) + ",\"a,b\"\n", 32769, 1},
      {"not after the long line", "\"a\n" + std::string(9000, 'b') + "\n\"c,d\"\n", 1, 1},
  };
  ExpectMarkedLines(cases, &cursorcat::QuotingCounts::first_line,
                    &cursorcat::QuotingCounts::lines);
}

// Where a standard reader keeps a quote as text that this reader drops: a
// quote inside an unquoted field or after a closing quote, alone or
// doubled; a quote opening a field, and one after a UTF-8 byte-order mark
// at the file's start, are no such quote.
TEST(CsvQuotingTest, QuotesTheRowsDropWhereAStandardReaderKeepsThem) {
  const size_t chunk = 65536;
  const QuotingCase cases[] = {
      {"no quotes", "a,b\nc\n", 0, 0},
      {"inside an unquoted field", "x,37.8\"N\n", 1, 1},
      {"last in an unquoted field", "a\n5' 11\"\n", 2, 1},
      {"doubled in an unquoted field", "a\"\"b\n", 1, 1},
      {"after the closing quote and text", "\"a\"b\"c\n", 1, 1},
      {"after the closing quote and a blank", "\"a\" \"\n", 1, 1},
      {"quotes both readers take alike", "\"a\"\"b\",\"\"c,\"x\"y,\"\"\n", 0, 0},
      {"opening a field after a CR", "x\r\"a\"\n", 0, 0},
      {"one mark per line", "a\"b\"c\nd\"\n", 1, 2},
      {"after a UTF-8 byte-order mark, opening", "\xEF\xBB\xBF\"name\",b\n", 0, 0},
      {"after the mark's bytes on a later line", "a\n\xEF\xBB\xBF\"x\"\n", 2, 1},
      {"across chunks, inside a field", LinesUpTo(chunk - 1) + "a\"b\n", 32769, 1},
      {"across chunks, opening a line", LinesUpTo(chunk) + "\"a\"\n", 0, 0},
  };
  ExpectMarkedLines(cases, &cursorcat::QuotingCounts::first_dropped_quote_line,
                    &cursorcat::QuotingCounts::dropped_quote_lines);
}

// The byte-order marks a file may start with; UTF-32's little-endian one
// before UTF-16's, which starts it.
TEST(ByteOrderMarkTest, TheFirstBytesNameTheEncoding) {
  const struct {
    std::string bytes;
    const char *encoding;  // null: no mark
  } cases[] = {
      {"\xEF\xBB\xBF" "a", "UTF-8"},
      {std::string("\xFF\xFE" "a\0", 4), "UTF-16 (little-endian)"},
      {std::string("\xFF\xFE\0", 3), "UTF-16 (little-endian)"},
      {std::string("\xFE\xFF\0" "a", 4), "UTF-16 (big-endian)"},
      {std::string("\xFF\xFE\0\0", 4), "UTF-32 (little-endian)"},
      {std::string("\0\0\xFE\xFF", 4), "UTF-32 (big-endian)"},
      {"\xEF\xBB", nullptr},
      {"a,b", nullptr},
      {"", nullptr},
  };
  for (const auto &c : cases) {
    auto mark = cursorcat::FindByteOrderMark(
        reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size());
    EXPECT_STREQ(mark.encoding, c.encoding) << c.bytes;
  }
}

// Reads one JSON string at p: every byte well-formed UTF-8, no raw control
// character, escapes as JSON has them.
bool ParseJsonString(const char *&p, const char *end, std::string *out) {
  if (p == end || *p++ != '"') return false;
  while (p < end && *p != '"') {
    auto c = static_cast<unsigned char>(*p);
    if (c < 0x20) return false;
    if (c == '\\') {
      if (++p == end) return false;
      char e = *p++;
      if (e == 'u') {
        if (end - p < 4) return false;
        out->append("\\u").append(p, 4);
        p += 4;
      } else if (strchr("\"\\/bfnrt", e)) {
        out->push_back(e);
      } else {
        return false;
      }
      continue;
    }
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (static_cast<size_t>(end - p) < n || !cursorcat::IsUtf8(p, n)) return false;
    out->append(p, n);
    p += n;
  }
  return p++ < end;
}

// Whether a line is one JSON array of strings; *count gets their number.
bool IsJsonArrayOfStrings(const std::string &line, size_t *count) {
  const char *p = line.data(), *end = p + line.size();
  *count = 0;
  if (p == end || *p++ != '[') return false;
  if (p < end && *p == ']') return p + 1 == end;
  for (;;) {
    std::string value;
    if (!ParseJsonString(p, end, &value)) return false;
    ++*count;
    if (p == end) return false;
    char c = *p++;
    if (c == ']') return p == end;
    if (c != ',') return false;
  }
}

// Runs cursorcat with the arguments; its output and exit code.
std::pair<std::string, int> RunCursorcat(const std::string &args) {
  // A cross-built cursorcat runs through the emulator the tests run in.
  std::string command = VRIX_CURSORCAT_EMULATOR "\"" +
                        (std::filesystem::path(inprocess::ExecutableDir()) /
                         "cursorcat")
                            .string() +
                        "\" " + args;
#if defined(_WIN32)
  command = "\"" + command + "\"";  // cmd.exe takes off the outer quotes
  FILE *pipe = _popen(command.c_str(), "rb");
#else
  FILE *pipe = popen(command.c_str(), "r");
#endif
  if (!pipe) return {"", -1};
  std::string out;
  char chunk[65536];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
#if defined(_WIN32)
  int code = _pclose(pipe);
#else
  int status = pclose(pipe);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return {out, code};
}

#if !defined(_WIN32)
// Standard input is spooled into TMPDIR; nothing is left there when
// cursorcat ends, nor when a signal stops it while it spools. A shell
// feeds it through a FIFO, waits until it holds its spool open, and sends
// the signal (0: closes the input instead); the exit status comes back.
TEST(CursorcatSpoolTest, NothingIsLeftInTheTemporaryFolder) {
  namespace fs = std::filesystem;
  const std::string dir = testsupport::TempDir() + "/spool", fifo = dir + ".fifo";
  fs::create_directories(dir);
  for (int signal_number : {0, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signal_number);
    const std::string stop = signal_number ? "kill -" + std::to_string(signal_number) + " $pid"
                                           : "exec 4>&-";
    const std::string script =
        "TMPDIR='" + dir + "'; export TMPDIR\n"
        "rm -f '" + fifo + "'; mkfifo '" + fifo + "' || exit 99\n"
        // A job started with & ignores SIGINT unless told otherwise.
        "env --default-signal " VRIX_CURSORCAT_EMULATOR "'" + inprocess::ExecutableDir() +
        "/cursorcat' --format=csv - < '" + fifo + "' > /dev/null &\n"
        "pid=$!\n"
        "exec 4> '" + fifo + "'\n"
        "echo a,b >&4\n"
        "i=0\n"
        "while [ $i -lt 1000 ] && ! ls -l /proc/$pid/fd | grep -q '" + dir + "/cursorcat-'; do\n"
        "  sleep 0.01; i=$((i + 1))\n"
        "done\n"
        "[ $i -lt 1000 ] || echo never spooled\n" +
        stop + "\n"
        "wait $pid\n"
        "echo $?\n"
        "exec 4>&-\n"
        "rm -f '" + fifo + "'\n";
    const std::string script_file = testsupport::WriteTempFile("spool.sh", script);
    FILE *shell = popen(("sh '" + script_file + "'").c_str(), "r");
    ASSERT_TRUE(shell);
    std::string out;
    char chunk[256];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, shell)) > 0;) out.append(chunk, n);
    pclose(shell);
    fs::remove(script_file);
    EXPECT_EQ(out, std::to_string(signal_number ? 128 + signal_number : 0) + "\n");
    EXPECT_TRUE(fs::is_empty(dir));
  }
  fs::remove(dir);
}
#endif

#if defined(_WIN32)
// A named pipe reports its end as a broken pipe, which the plug-in would
// take for a failed read; cursorcat spools it first, so its last line,
// without a line end, is a row as in a file.
TEST(CursorcatPipeTest, ANamedPipeGivesWhatAFileGives) {
  testsupport::OneShotPipe pipe("a,b\r\nc");
  ASSERT_TRUE(pipe.made());
  auto [out, code] = RunCursorcat("--format=csv " + pipe.name());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "a,b\nc\n");
}
#endif

TEST(CursorcatCorpusTest, JsonLinesAreValidUtf8OrTheOutputStops) {
  std::string dir = testsupport::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << testsupport::NoCorpusReason();
  int decoded = 0, stopped = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir + "/dbf")) {
    std::string file = entry.path().filename().string();
    SCOPED_TRACE(file);
    auto [out, code] = RunCursorcat("--json \"" + entry.path().string() + "\"");
    std::string expected = testsupport::ReadFile(dir + "/expected/" + file + ".jsonl");
    if (expected.empty()) {  // tables the reader refuses
      EXPECT_EQ(code, 1);
      EXPECT_EQ(out, "");
      continue;
    }
    ASSERT_TRUE(code == 0 || code == 1) << code;
    std::istringstream lines(out);
    size_t count = 0, fields;
    for (std::string line; std::getline(lines, line); count++)
      ASSERT_TRUE(IsJsonArrayOfStrings(line, &fields)) << "line " << count + 1;
    size_t rows = std::count(expected.begin(), expected.end(), '\n');
    if (code == 0) {
      EXPECT_EQ(count, rows + 1);  // the column names first
      decoded += std::any_of(out.begin(), out.end(), [](char c) { return c & 0x80; });
    } else {
      EXPECT_LE(count, rows);  // stopped before a value that is not UTF-8
      stopped++;
    }
  }
  // Some tables name their code page and some do not.
  EXPECT_GT(decoded, 0);
  EXPECT_GT(stopped, 0);
}

// --count over the real tables: the number of rows the cursor yields for
// every table the reader accepts, and for those whose values are not
// UTF-8 too (nothing is decoded without --json).
TEST(CursorcatCorpusTest, CountIsTheNumberOfRows) {
  std::string dir = testsupport::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << testsupport::NoCorpusReason();
  int counted = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir + "/dbf")) {
    std::string file = entry.path().filename().string();
    SCOPED_TRACE(file);
    std::string expected = testsupport::ReadFile(dir + "/expected/" + file + ".jsonl");
    if (expected.empty()) continue;  // tables the reader refuses
    auto [out, code] = RunCursorcat("--count \"" + entry.path().string() + "\"");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, std::to_string(std::count(expected.begin(), expected.end(), '\n')) + "\n");
    counted++;
  }
  EXPECT_GT(counted, 0);
}

}  // namespace
