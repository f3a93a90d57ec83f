// Deterministic dBase tables and CSV files for the benchmark.
#include "generate.h"

#include <stdio.h>

namespace bench {

namespace {

// splitmix64: a small generator whose stream depends on the seed only.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  uint32_t Between(uint32_t low, uint32_t high) {
    return low + static_cast<uint32_t>(Next() % (high - low + 1));
  }
  bool Chance(uint32_t percent) { return Next() % 100 < percent; }

 private:
  uint64_t state_;
};

const char kLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Appends n letters or digits.
void AppendWord(std::string *out, Random *r, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) out->push_back(kLetters[r->Next() % 62]);
}

// Buffers output and writes it in large pieces.
class Writer {
 public:
  explicit Writer(const std::string &path) : file_(fopen(path.c_str(), "wb")) {}
  ~Writer() { Close(); }
  bool ok() const { return file_ != nullptr && ok_; }
  std::string *text() { return &text_; }
  uint64_t written() const { return written_ + text_.size(); }
  void Flush(bool always = false) {
    if (!file_ || (!always && text_.size() < (1u << 20))) return;
    ok_ = ok_ && fwrite(text_.data(), 1, text_.size(), file_) == text_.size();
    written_ += text_.size();
    text_.clear();
  }
  bool Close() {
    if (!file_) return false;
    Flush(true);
    ok_ = fclose(file_) == 0 && ok_;
    file_ = nullptr;
    return ok_;
  }

 private:
  FILE *file_;
  bool ok_ = true;
  std::string text_;
  uint64_t written_ = 0;
};

struct Field {
  char type;  // 'C' or 'N'
  uint8_t width;
};

// The 20 mixed columns of the wide-record table.
std::vector<Field> MixedFields() {
  static const Field kFields[] = {
      {'C', 10}, {'N', 8},  {'C', 25}, {'N', 10}, {'C', 8},
      {'C', 40}, {'N', 12}, {'C', 12}, {'N', 4},  {'C', 30},
      {'C', 6},  {'N', 6},  {'C', 15}, {'N', 15}, {'C', 20},
      {'C', 50}, {'N', 9},  {'C', 4},  {'N', 11}, {'C', 18},
  };
  return std::vector<Field>(std::begin(kFields), std::end(kFields));
}

// 254 character columns of 1 to 8 bytes.
std::vector<Field> NarrowFields() {
  std::vector<Field> fields;
  for (int i = 0; i < 254; i++)
    fields.push_back({'C', static_cast<uint8_t>(1 + (i * 7) % 8)});
  return fields;
}

// Appends a little-endian number of `bytes` bytes.
void PutNumber(std::string *out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++)
    out->push_back(static_cast<char>(value >> (8 * i)));
}

// The table header and field descriptors, ended by 0x0D.
std::string DbfHeader(const std::vector<Field> &fields, uint32_t records) {
  uint32_t record_length = 1;
  for (const Field &f : fields) record_length += f.width;
  std::string out;
  out.push_back(0x03);
  out.append("\x7A\x0C\x16", 3);
  PutNumber(&out, records, 4);
  PutNumber(&out, 32 + 32 * static_cast<uint32_t>(fields.size()) + 1, 2);
  PutNumber(&out, record_length, 2);
  out.append(20, '\0');
  for (size_t i = 0; i < fields.size(); i++) {
    char name[24];
    snprintf(name, sizeof name, "%c%03zu", fields[i].type == 'C' ? 'S' : 'V',
             i + 1);
    std::string d(name);
    d.resize(11, '\0');
    d.push_back(fields[i].type);
    d.append(4, '\0');
    d.push_back(static_cast<char>(fields[i].width));
    d.append(15, '\0');
    out += d;
  }
  out.push_back(0x0D);
  return out;
}

// One record: text fields left-aligned, numbers right-aligned, each about
// half blank; one in twenty flagged deleted.
void AppendRecord(std::string *out, const std::vector<Field> &fields,
                  Random *r) {
  out->push_back(r->Chance(5) ? '*' : ' ');
  for (const Field &f : fields) {
    uint32_t n = r->Between(0, f.width);
    if (f.type == 'N') {
      out->append(f.width - n, ' ');
      for (uint32_t i = 0; i < n; i++)
        out->push_back(static_cast<char>('0' + r->Next() % 10));
    } else {
      AppendWord(out, r, n);
      if (n > 2 && r->Chance(30)) (*out)[out->size() - n / 2] = ' ';
      out->append(f.width - n, ' ');
    }
  }
}

// A dBase table of the given fields, about `bytes` long.
bool GenerateDbf(const std::vector<Field> &fields, const std::string &path,
                 uint64_t bytes, uint64_t seed) {
  Random r(seed);
  uint64_t header = 32 + 32 * fields.size() + 1;
  uint32_t record_length = 1;
  for (const Field &f : fields) record_length += f.width;
  uint32_t records = static_cast<uint32_t>(
      bytes > header ? (bytes - header) / record_length : 1);
  Writer w(path);
  *w.text() = DbfHeader(fields, records);
  for (uint32_t i = 0; i < records; i++) {
    AppendRecord(w.text(), fields, &r);
    w.Flush();
  }
  w.text()->push_back(0x1A);
  return w.Close();
}

// Appends one CSV field for the given style.
void AppendCsvField(std::string *out, Random *r, int style) {
  if (style == 2) {  // long lines: wide unquoted fields
    AppendWord(out, r, r->Between(30, 50));
    return;
  }
  uint32_t n = r->Between(3, 12);
  if (style == 0 || !r->Chance(80)) {
    AppendWord(out, r, n);
    return;
  }
  out->push_back('"');
  AppendWord(out, r, n);
  if (r->Chance(15)) out->insert(out->size() - r->Between(1, n), "\"\"");
  out->push_back('"');
}

// A CSV file about `bytes` long: style 0 plain short fields, 1 mostly
// quoted with some doubled quotes, 2 lines of about 4 KB.
bool GenerateCsv(int style, const std::string &path, uint64_t bytes,
                 uint64_t seed) {
  Random r(seed);
  const int fields = style == 2 ? 100 : 10;
  Writer w(path);
  while (w.written() < bytes) {
    for (int i = 0; i < fields; i++) {
      if (i > 0) w.text()->push_back(',');
      AppendCsvField(w.text(), &r, style);
    }
    w.text()->push_back('\n');
    w.Flush();
  }
  return w.Close();
}

}  // namespace

const std::vector<FileKind> &FileKinds() {
  static const std::vector<FileKind> kinds = {
      {"mixed20.dbf", "dBase, 20 mixed columns, half blank, 5% deleted", true},
      {"narrow254.dbf", "dBase, 254 columns of 1-8 bytes", true},
      {"plain.csv", "CSV, 10 unquoted fields of 3-12 bytes", false},
      {"quoted.csv", "CSV, 80% of fields quoted, some with \"\"", false},
      {"long.csv", "CSV, lines of about 4 KB", false},
  };
  return kinds;
}

bool GenerateFile(const FileKind &kind, const std::string &path,
                  uint64_t bytes) {
  std::string name = kind.name;
  if (name == "mixed20.dbf") return GenerateDbf(MixedFields(), path, bytes, 1);
  if (name == "narrow254.dbf")
    return GenerateDbf(NarrowFields(), path, bytes, 2);
  if (name == "plain.csv") return GenerateCsv(0, path, bytes, 3);
  if (name == "quoted.csv") return GenerateCsv(1, path, bytes, 4);
  return GenerateCsv(2, path, bytes, 5);
}

}  // namespace bench
