// The files the differential tests read: CSV files for the scanner against
// its plain model, and dBase tables whose values are a plain trailing-space
// trim. Shared by the tests that load the built plug-ins and by those that
// link the cursors' sources to run each mask path.
#ifndef VRIX_DIFFERENTIAL_FILES_H
#define VRIX_DIFFERENTIAL_FILES_H

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "csv_reference.h"
#include "test_support.h"

namespace differential {

using namespace std::string_literals;

// A file with a label saying which case it is.
struct LabeledFile {
  std::string label;
  std::string bytes;
};

// Text made of the given bytes, picked at random.
inline std::string RandomText(std::mt19937 *rng, size_t length,
                              const std::string &alphabet) {
  std::string s(length, ' ');
  for (char &c : s) c = alphabet[(*rng)() % alphabet.size()];
  return s;
}

// A CSV file with the rows worked out by hand.
struct WorkedCase {
  const char *name;
  std::string file;
  testsupport::Rows rows;
};

// Cases worked by hand, so the model itself is known to be right.
inline const std::vector<WorkedCase> &WorkedCases() {
  static const std::vector<WorkedCase> cases = {
      {"three line ends",
       "a,b\r\nc,d\ne,f\r",
       {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
      {"empty lines", "\n\r\n\r\rx\n\n", {{"x"}}},
      {"doubled quotes", "\"x\"\"y\"\n", {{"x\"y"}}},
      {"two quotes", "\"\"\n", {{""}}},
      {"three quotes each side", "\"\"\"z\"\"\"\n", {{"\"z\""}}},
      {"stray quote", "ab\"d\n", {{"abd"}}},
      {"comma between quotes", "\"a,b\"\n", {{"a", "b"}}},
      {"trailing comma", "a,b,\n", {{"a", "b", ""}}},
      {"empty middle field", "a,,b", {{"a", "", "b"}}},
      {"no line end", "last", {{"last"}}},
      {"empty file", "", {}},
      {"quote last on the line", "ab\"\nc\"", {{"ab"}, {"c"}}},
      {"quote before comma", "\"a\"\",b\n", {{"a\"", "b"}}},
  };
  return cases;
}

// Lines whose bytes each fall, in turn, on the end of the first read.
inline std::vector<LabeledFile> LinesAcrossTheFirstRead() {
  const std::string kLines[] = {
      "abc,de,\"f\"\"g\",,\"h\",ij\n",
      "\"q\",\"\"\"r\"\"\",s\"t,\"\"\r\n",
      "one,two\rthree,four\r\n\r\n",
      "x,\"y,z\",\"\",w,\n",
      "\"0123456789abcdefghij\"\"klmnopqrstuvwxyz\",0123456789abcdefghijkl\n",
  };
  std::vector<LabeledFile> files;
  for (const std::string &line : kLines)
    for (size_t before = 8192 - line.size() - 2; before <= 8191; before++)
      files.push_back({"line " + line + " after " + std::to_string(before),
                       std::string(before, 'p') + "\n" + line + line + line});
  return files;
}

// Long lines and many fields at the limits, at the file's start and after
// a line that moves them across the first read.
inline std::vector<LabeledFile> LongLinesAndFieldCountsAtTheLimits() {
  std::vector<std::string> lines;
  for (size_t length : {8190, 8191, 8192, 8193})
    for (const char *end : {"\n", "\r\n", "\r"}) {
      std::string quoted = "\"" + std::string(length - 2, 'w') + "\"";
      lines.push_back(std::string(length, 'v') + end);
      lines.push_back(quoted + end);
      lines.push_back(quoted.substr(0, length / 2) + "\"\"" +
                      quoted.substr(length / 2 + 2) + end);
    }
  for (int fields : {127, 128, 129, 130}) {
    std::string line;
    for (int i = 0; i < fields; i++)
      line += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    lines.push_back(line + "\n");
    lines.push_back(line + ",\n");
  }
  std::vector<LabeledFile> files;
  for (const std::string &line : lines)
    for (size_t before : {0, 1, 15, 16, 17, 100, 4000})
      files.push_back({std::to_string(line.size()) + "-byte line after " +
                           std::to_string(before),
                       std::string(before, 'a') + "\n" + line + "b,c\n"});
  return files;
}

// Files shorter than one 64-byte block, and a little longer.
inline std::vector<LabeledFile> SmallFilesOfEveryLength() {
  std::mt19937 rng(7);
  std::vector<LabeledFile> files;
  for (size_t length = 0; length <= 144; length++)
    for (int i = 0; i < 20; i++)
      files.push_back({"small file " + std::to_string(length),
                       RandomText(&rng, length, "ab,,\"\"\r\n")});
  return files;
}

// Runs of one to seven quotes, opening a field or inside one, at every
// offset around the first 64-byte block boundary, with a run after them:
// how a run is paired must not depend on where the blocks fall.
inline std::vector<LabeledFile> QuoteRunsAcrossBlocks() {
  std::vector<LabeledFile> files;
  for (size_t before = 48; before <= 72; before++)
    for (size_t run = 1; run <= 7; run++)
      for (const char *lead : {",", "b"}) {
        const std::string quotes(run, '"');
        files.push_back({std::to_string(run) + " quotes after " +
                             std::to_string(before) + " bytes and " + lead,
                         std::string(before, 'a') + lead + quotes + "x" +
                             quotes + ",y\n"});
      }
  return files;
}

// Random files of mixed line lengths: after each compaction the lines fall
// on the read boundary at ever other offsets.
inline std::vector<LabeledFile> RandomFiles() {
  std::mt19937 rng(11);
  std::vector<LabeledFile> files;
  for (int i = 0; i < 120; i++) {
    std::string file;
    size_t size = 10000 + rng() % 60000;
    while (file.size() < size) {
      size_t length = rng() % 8 == 0 ? 7900 + rng() % 400 : rng() % 300;
      file += RandomText(&rng, length, "abcdefgh,,,\"\" ");
      file += rng() % 4 == 0 ? "\r\n" : rng() % 2 ? "\n" : "\r";
    }
    if (rng() % 2) file.resize(file.size() - 1 - rng() % 10);
    files.push_back({"random file " + std::to_string(i), file});
  }
  return files;
}

// Whether rows are the rows the plain model gives for the CSV file.
inline ::testing::AssertionResult SameAsModel(const testsupport::Rows &rows,
                                              const std::string &file) {
  const std::vector<csvreference::Row> expected = csvreference::Rows(file);
  if (rows.size() != expected.size())
    return ::testing::AssertionFailure()
           << rows.size() << " rows where the model has " << expected.size();
  for (size_t i = 0; i < rows.size(); i++)
    if (rows[i] != expected[i])
      return ::testing::AssertionFailure()
             << "row " << i << " differs: "
             << ::testing::PrintToString(rows[i]) << " where the model has "
             << ::testing::PrintToString(expected[i]);
  return ::testing::AssertionSuccess();
}

// A dBase table and the rows a plain trailing-space trim of its live
// records gives.
struct TrimTable {
  std::string bytes;
  testsupport::Rows rows;
};

// Tables of random widths and contents, mostly blanks at the ends of the
// values, with records across read boundaries.
inline std::vector<TrimTable> RandomTrimTables() {
  std::mt19937 rng(13);
  std::vector<TrimTable> tables;
  for (int t = 0; t < 30; t++) {
    testsupport::DbfTable table;
    uint32_t record = 1;
    while (record < 7500 && table.fields.size() < 200) {
      uint8_t width =
          static_cast<uint8_t>(t % 3 == 0 ? 1 + rng() % 255 : 1 + rng() % 20);
      if (record + width > 8000) break;
      table.fields.push_back(
          {"F" + std::to_string(table.fields.size()), width});
      record += width;
    }
    testsupport::Rows expected;
    for (int r = 0; r < 40; r++) {
      std::vector<std::string> values;
      for (const testsupport::DbfField &f : table.fields)
        values.push_back(RandomText(&rng, rng() % (f.width + 1), " \tx\0y  "s));
      bool deleted = r % 7 == 3;
      table.Add(values, deleted);
      if (deleted) continue;
      for (std::string &v : values)
        while (!v.empty() && v.back() == ' ') v.pop_back();
      expected.push_back(values);
    }
    tables.push_back({table.Bytes(), expected});
  }
  return tables;
}

}  // namespace differential

#endif
