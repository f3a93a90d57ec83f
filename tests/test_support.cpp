// Temporary files, table building and plug-in loading for the tests.
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace testsupport {

namespace fs = std::filesystem;

// This process's folder under the system's temporary folder, removed with
// all it holds when the program ends.
struct OwnTempDir {
  std::string path;
  OwnTempDir() {
#if defined(_WIN32)
    unsigned long pid = GetCurrentProcessId();
#else
    unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    // The process id keeps test programs that run at the same time out of each other's files.
    fs::path p = fs::temp_directory_path() / ("vrix-tests-" + std::to_string(pid));
    fs::create_directories(p);
    path = p.string();
  }
  ~OwnTempDir() {
    // The overload with an error code does not throw for a file that cannot be removed, which in a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string TempDir() {
  static const OwnTempDir dir;
  return dir.path;
}

// A second file of the same name replaces the first. Binary mode keeps CR and LF as given on
// Windows, and the stream is closed on return, so the caller can open the path at once.
std::string WriteTempFile(const std::string &name, const std::string &bytes) {
  std::string path = (fs::path(TempDir()) / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string CorpusDir() {
  std::error_code ec;
  if (fs::exists(VRIX_CORPUS_DIR, ec)) return VRIX_CORPUS_DIR;
  return "";
}

std::string NoCorpusReason() {
  return "no corpus at " VRIX_CORPUS_DIR
         " (give its folder to CMake with -DVRIX_CORPUS=DIR)";
}

// Builds the flag byte and then each field at its full width: with widths 3 and 2, the values
// {"ab"} give a blank, "ab" and three more blanks. Longer values are cut and missing ones are
// blank, so fields must be filled in before this runs.
std::string DbfTable::Record(const std::vector<std::string> &values,
                             bool deleted) const {
  std::string record(1, deleted ? '*' : ' ');
  for (size_t i = 0; i < fields.size(); i++) {
    std::string v = i < values.size() ? values[i] : "";
    v.resize(fields[i].width, ' ');
    record += v;
  }
  return record;
}

DbfTable &DbfTable::Add(const std::vector<std::string> &values, bool deleted) {
  records.push_back(Record(values, deleted));
  return *this;
}

// Appends a little-endian number of the given width.
static void PutLittleEndian(std::string *out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out->push_back(static_cast<char>(value >> (8 * i)));
}

// A negative header_length or record_length stands for the computed one. Other values go into the
// header as given, so a test can make it disagree with the records, whose own bytes stay the same.
std::string DbfTable::Bytes() const {
  int widths = 1;
  for (const DbfField &f : fields) widths += f.width;
  int header = header_length >= 0
                   ? header_length
                   : 32 + 32 * static_cast<int>(fields.size()) + 1;
  int record = record_length >= 0 ? record_length : widths;
  std::string out;
  out.push_back(0x03);
  out.append("\x7A\x0C\x16", 3);  // date of last update
  PutLittleEndian(&out, static_cast<uint32_t>(records.size()), 4);
  PutLittleEndian(&out, static_cast<uint32_t>(header), 2);
  PutLittleEndian(&out, static_cast<uint32_t>(record), 2);
  // Fills up the fixed part of the header: 1 + 3 + 4 + 2 + 2 + 20 = 32 bytes.
  out.append(20, '\0');
  for (const DbfField &f : fields) {
    std::string d = f.name.substr(0, 11);
    d.resize(11, '\0');
    d.push_back(f.type);
    d.append(4, '\0');
    d.push_back(static_cast<char>(f.width));
    d.append(15, '\0');
    out += d;
  }
  if (terminator) out.push_back(0x0D);
  // This only lengthens: a header_length below what is already written cuts no field descriptor,
  // and the records follow the descriptors.
  if (static_cast<int>(out.size()) < header) out.resize(header, '\0');
  for (const std::string &r : records) out += r;
  if (end_marker) out.push_back(0x1A);
  return out;
}

std::unique_ptr<inprocess::Plugin> LoadPlugin(const std::string &name) {
  std::string error;
  auto plugin = inprocess::LoadPlugin(name, inprocess::Plugin::Options{}, &error);
  EXPECT_TRUE(plugin) << error;
  return plugin;
}

// A file that does not open and one without rows both give no rows; only *opened tells them apart.
Rows ReadAll(inprocess::Plugin &plugin, const std::string &path, bool *opened) {
  Rows rows;
  auto cursor = plugin.OpenCursor(path);
  if (opened) *opened = cursor != nullptr;
  if (!cursor) return rows;
  while (cursor->Next()) rows.push_back(cursor->Row());
  return rows;
}

std::vector<std::string> ColumnNames(inprocess::Cursor &cursor) {
  std::vector<std::string> names;
  for (int32_t i = 0, n = cursor.ColumnCount(); i < n; i++)
    names.push_back(cursor.ColumnName(i).value_or("<null>"));
  return names;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads one JSON string at *p into a byte string, code point N giving byte N.
static bool ParseLatin1String(const char *&p, const char *end, std::string *out) {
  if (p == end || *p++ != '"') return false;
  while (p < end && *p != '"') {
    unsigned c = static_cast<unsigned char>(*p++);
    if (c == '\\') {
      if (p == end) return false;
      char e = *p++;
      switch (e) {
        case '"': case '\\': case '/': c = static_cast<unsigned char>(e); break;
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'u':
          if (end - p < 4) return false;
          c = static_cast<unsigned>(std::stoul(std::string(p, 4), nullptr, 16));
          p += 4;
          break;
        default: return false;
      }
    } else if (c >= 0xC0 && c < 0xC4 && p < end) {  // UTF-8 of U+0080..U+00FF
      // C3 A9 gives (3 << 6) | 0x29 = 0xE9. Lead bytes from C4 up stand for code points past
      // U+00FF and are refused below.
      c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
    } else if (c >= 0x80) {
      return false;
    }
    if (c > 0xFF) return false;
    out->push_back(static_cast<char>(c));
  }
  // The loop stops at the closing quote or at the end of the text, and only the quote counts as
  // success; p is then just past it.
  return p++ < end;
}

// Strings read before an error stay in *out, and text after the closing bracket is not looked at.
bool ParseLatin1JsonArray(const std::string &json, std::vector<std::string> *out) {
  const char *p = json.data(), *end = p + json.size();
  auto skip_blanks = [&] { while (p < end && isspace(static_cast<unsigned char>(*p))) p++; };
  skip_blanks();
  if (p == end || *p++ != '[') return false;
  skip_blanks();
  // An empty array is taken here because the loop wants a string first, which also makes it refuse
  // a comma right before the bracket.
  if (p < end && *p == ']') return ++p, true;
  for (;;) {
    std::string value;
    skip_blanks();
    if (!ParseLatin1String(p, end, &value)) return false;
    out->push_back(value);
    skip_blanks();
    if (p == end) return false;
    char c = *p++;
    if (c == ']') return true;
    if (c != ',') return false;
  }
}

}  // namespace testsupport
