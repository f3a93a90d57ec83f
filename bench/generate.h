// The benchmark's input files, made the same byte for byte on every run
// from a fixed seed.
#ifndef VRIX_BENCH_GENERATE_H
#define VRIX_BENCH_GENERATE_H

#include <stdint.h>

#include <string>
#include <vector>

namespace bench {

// One kind of generated file.
struct FileKind {
  const char *name;  // file name, extension included
  const char *what;  // one line for the tables
  bool dbf;          // read through dbfcursor, else csvcursor
};

// The five kinds, in table order.
const std::vector<FileKind> &FileKinds();

// Writes the kind's file of about `bytes` bytes to path; false on a write
// error.
bool GenerateFile(const FileKind &kind, const std::string &path,
                  uint64_t bytes);

}  // namespace bench

#endif
