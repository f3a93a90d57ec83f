// The record or line number of each row a cursor yields.
#ifndef VRIX_ROW_NUMBERS_H
#define VRIX_ROW_NUMBERS_H

#include <stdint.h>

#include <string>

#include "dbf_checks.h"

namespace cursorcat {

// The number, from 1, of each record or line a cursor's row comes from,
// found by the plug-in's own reader stepping in step with the cursor.
class RowNumbers {
 public:
  RowNumbers() = default;
  RowNumbers(const RowNumbers &) = delete;
  RowNumbers &operator=(const RowNumbers &) = delete;
  ~RowNumbers();
  // Reads path as format ("dbf" or "csv"; a table with this header); false
  // when it cannot be opened, or the header's record length is not 1 or
  // more (the table changed since the cursor's open).
  bool Open(const std::string &path, const std::string &format, const DbfHeader &header);
  // The number of the next row: a table's record number, deleted records
  // counted, or a CSV file's line number; 0 when there is none.
  int64_t Next();

 private:
  struct State;
  State *state_ = nullptr;
};

}  // namespace cursorcat

#endif
