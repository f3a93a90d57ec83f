// cursorcat's own conversion tables: what they decode, the names they are
// taken by, and, where the system has iconv, that they agree with it.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "text/encoding.h"

#if !defined(_WIN32)
#include <errno.h>
#include <iconv.h>
#endif

using cursorcat::CodePageTable;
using cursorcat::Decoder;
using cursorcat::Encoding;

namespace {

// The UTF-8 a decoder gives for bytes, and how many did not decode.
std::pair<std::string, size_t> Decode(const char *encoding, const std::string &bytes) {
  Encoding e;
  EXPECT_TRUE(cursorcat::ParseEncodingName(encoding, &e)) << encoding;
  Decoder d;
  d.Open(e);
  std::string out;
  size_t bad = d.Append(bytes.data(), bytes.size(), &out);
  return {out, bad};
}

struct DecodeCase {
  const char *encoding;
  std::string bytes;
  std::string utf8;
  size_t bad;
};

TEST(CodePageTest, DecodesEachCharacterAndCountsEachByteThatIsNone) {
  const DecodeCase cases[] = {
      {"latin1", "K\xF6ln\xFF", "K\xC3\xB6ln\xC3\xBF", 0},
      {"latin1", std::string("\0\x7F\x80", 3), std::string("\0\x7F\xC2\x80", 4), 0},
      {"cp1252", "\x80 caf\xE9", "\xE2\x82\xAC caf\xC3\xA9", 0},
      {"cp850", "\x81", "\xC3\xBC", 0},  // u umlaut
      {"cp1251", "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8", 0},
      // Hebrew and Vietnamese letters before and without a combining mark.
      {"cp1255", "\xE0\xC8\xF9", "\xD7\x90\xD6\xB8\xD7\xA9", 0},
      {"cp1258", "\xC3\xDE" "a\xEC", "\xC4\x82\xCC\x83" "a\xCC\x81", 0},
      {"cp1258", "\xC3", "\xC4\x82", 0},
      // Bytes cp1252 leaves undefined, each one counted.
      {"cp1252", "\x81\x8D\x8F\x90\x9D",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 5},
      {"cp1252", "\x80", "\xE2\x82\xAC", 0},
      {"cp437", "\xDB", "\xE2\x96\x88", 0},
      {"koi8-r", "\xC1", "\xD0\xB0", 0},
      // Double-byte sets: pairs, single bytes, a lead byte without its
      // trail byte and one before a byte that is no trail.
      {"GBK", "\xC4\xE3\xBA\xC3", "\xE4\xBD\xA0\xE5\xA5\xBD", 0},
      {"cp936", "\x80", "\xE2\x82\xAC", 0},
      {"gbk", "a\xC4", "a\xEF\xBF\xBD", 1},
      {"gbk", "\x81 b", "\xEF\xBF\xBD b", 1},
      {"shift_jis", "\x82\xA0\xB1", "\xE3\x81\x82\xEF\xBD\xB1", 0},
      {"cp932", "\xA0\xFD", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
      {"cp949", "\xB0\xA1", "\xEA\xB0\x80", 0},
      {"big5", "\xA4\x40", "\xE4\xB8\x80", 0},
      // UTF-8 kept where well formed: a bad second, third or fourth byte
      // makes its lead byte U+FFFD.
      {"utf-8", "caf\xE9!", "caf\xEF\xBF\xBD!", 1},
      {"utf-8", "K\xC3\xB6ln", "K\xC3\xB6ln", 0},
      {"utf-8", "\xE2\x82\x41", "\xEF\xBF\xBD\xEF\xBF\xBD" "A", 2},
      {"utf-8", "\xF0\x9F\x98\x41", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "A", 3},
      {"utf-8", "\xF0\x9F\x41\x80", "\xEF\xBF\xBD\xEF\xBF\xBD" "A\xEF\xBF\xBD", 3},
  };
  for (const DecodeCase &c : cases)
    EXPECT_EQ(Decode(c.encoding, c.bytes), std::make_pair(c.utf8, c.bad))
        << c.encoding << " " << ::testing::PrintToString(c.bytes);
}

// A value far longer than any buffer a converter works through decodes
// whole, with nothing counted.
TEST(CodePageTest, LongMultiByteValuesDecodeWhole) {
  std::string bytes, utf8;
  for (int i = 0; i < 3000; i++) bytes += "\xC4\xE3", utf8 += "\xE4\xBD\xA0";
  bytes += "!";
  utf8 += "!";
  EXPECT_EQ(Decode("gbk", bytes), std::make_pair(utf8, size_t{0}));
  std::string text;
  for (int i = 0; i < 1000; i++) text += "K\xC3\xB6ln \xE2\x82\xAC ";
  EXPECT_EQ(Decode("utf-8", text), std::make_pair(text, size_t{0}));
}

// Every name in the list is taken, for its own set; names only some
// systems' converters know are taken nowhere.
TEST(CodePageTest, ListedNamesAreTheNamesTaken) {
  std::istringstream list(cursorcat::EncodingList());
  size_t lines = 0;
  for (std::string line; std::getline(list, line); lines++) {
    size_t colon = line.find(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    std::string name = line.substr(0, colon);
    Encoding first;
    ASSERT_TRUE(cursorcat::ParseEncodingName(name, &first)) << name;
    EXPECT_EQ(first.name, name);
    std::istringstream others(line.substr(colon + 2));
    for (std::string alias; std::getline(others >> std::ws, alias, ',');) {
      Encoding e;
      ASSERT_TRUE(cursorcat::ParseEncodingName(alias, &e)) << alias;
      EXPECT_EQ(e.code_page, first.code_page) << alias;
    }
  }
  EXPECT_EQ(lines, cursorcat::kCodePageTableCount);
  for (const char *name : {"euc-jp", "utf-16", "ebcdic-us", "cp99999"}) {
    Encoding e;
    EXPECT_FALSE(cursorcat::ParseEncodingName(name, &e)) << name;
  }
}

#if !defined(_WIN32)
// Where our tables follow the published mapping files and glibc's iconv
// does not: code points, as bytes or pairs first..last, that may differ.
struct KnownDifference {
  int code_page;
  unsigned first, last;
  const char *why;
};
const KnownDifference kKnownDifferences[] = {
    {10000, 0xC6, 0xC6, "Apple's ROMAN.TXT has U+2206, glibc U+0394"},
    {10000, 0xF0, 0xF0, "Apple's ROMAN.TXT has the Apple logo U+F8FF, glibc U+E01E"},
    {10007, 0xFF, 0xFF, "Apple's CYRILLIC.TXT has the euro sign, glibc U+00A4"},
    {949, 0xA2E8, 0xA2E8,
     "undefined in CP949.TXT; glibc's converter breaks its own output count on it"},
    {950, 0x80, 0x80, "CP950.TXT leaves 0x80 undefined, glibc gives U+0080"},
    {950, 0xC6A1, 0xC8FE, "glibc gives private-use code points where Big5 has kana"},
};

// Whether bytes (one or two) fall in a known difference of a code page.
bool KnownDifferent(int code_page, unsigned bytes) {
  for (const KnownDifference &d : kKnownDifferences)
    if (d.code_page == code_page && bytes >= d.first && bytes <= d.last) return true;
  return false;
}

// The name glibc's iconv knows a table by.
std::string IconvName(const CodePageTable &table) {
  if (table.number == 28591) return "ISO-8859-1";
  if (table.number < 10000) return "CP" + std::to_string(table.number);
  return table.name;
}

// The UTF-8 iconv gives for bytes, each byte that starts no character as
// U+FFFD; "" for none at all when iconv fails otherwise.
std::string IconvDecode(iconv_t cd, const std::string &bytes) {
  std::string out;
  char *in = const_cast<char *>(bytes.data());
  size_t left = bytes.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[64], *o;
  size_t room;
  while (left > 0) {
    o = buffer;
    room = sizeof buffer;
    size_t r = iconv(cd, &in, &left, &o, &room);
    out.append(buffer, o - buffer);
    if (r != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) return "";
    out += "\xEF\xBF\xBD";
    in++;
    left--;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // With no bytes left, iconv writes a character it held back.
  o = buffer;
  room = sizeof buffer;
  iconv(cd, nullptr, nullptr, &o, &room);
  return out.append(buffer, o - buffer);
}

// Every byte, and for double-byte sets every byte pair, decodes as iconv
// decodes it, but for the known differences.
TEST(CodePageTest, TablesAgreeWithIconv) {
  int compared = 0;
  std::string missing;
  for (size_t i = 0; i < cursorcat::kCodePageTableCount; i++) {
    const CodePageTable &table = cursorcat::kCodePageTables[i];
    if (!table.bytes) continue;  // UTF-8
    SCOPED_TRACE(table.name);
    iconv_t cd = iconv_open("UTF-8", IconvName(table).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      missing += " " + IconvName(table);
      continue;
    }
    Encoding e;
    ASSERT_TRUE(cursorcat::ParseEncodingName(table.name, &e));
    Decoder d;
    d.Open(e);
    int differences = 0;
    // Each byte alone, then each pair a lead byte of ours starts; known
    // differences are not given to iconv (its CP949 converter gives a
    // wrong output count on one of them).
    auto compare = [&](const std::string &bytes, bool known) {
      if (known) return;
      std::string ours, theirs = IconvDecode(cd, bytes);
      d.Append(bytes.data(), bytes.size(), &ours);
      if (ours != theirs && differences++ < 5)
        ADD_FAILURE() << ::testing::PrintToString(bytes) << ": ours "
                      << ::testing::PrintToString(ours) << ", iconv "
                      << ::testing::PrintToString(theirs);
    };
    for (unsigned byte = 0; byte < 256; byte++)
      compare(std::string(1, static_cast<char>(byte)), KnownDifferent(table.number, byte));
    for (unsigned lead = 0; table.trails && lead < 256; lead++) {
      if (table.bytes[lead] != cursorcat::kUndefinedCodePoint) continue;
      for (unsigned trail = 0; trail < 256; trail++)
        compare({static_cast<char>(lead), static_cast<char>(trail)},
                KnownDifferent(table.number, lead << 8 | trail) ||
                    KnownDifferent(table.number, lead) ||
                    KnownDifferent(table.number, trail));
    }
    EXPECT_EQ(differences, 0);
    iconv_close(cd);
    compared++;
  }
  if (compared == 0) GTEST_SKIP() << "iconv here knows none of the code pages:" << missing;
  if (!missing.empty()) std::cout << "iconv here does not know:" << missing << "\n";
}
#else
TEST(CodePageTest, TablesAgreeWithIconv) {
  GTEST_SKIP() << "no iconv on Windows; the Linux run compares the tables with it";
}
#endif

}  // namespace
