// The facts of a CSV file's lines, over every byte of the file.
#ifndef VRIX_CSV_FACTS_H
#define VRIX_CSV_FACTS_H

#include <vector>

#include "../checks/csv_checks.h"
#include "../output/info_writer.h"

namespace cursorcat {

// Writes the byte-order mark the first read's bytes start with, and the
// lines a pass past the rows found: their number, their ends, the widest
// row, the longest line and those a standard reader reads otherwise.
void WriteCsvFacts(const std::vector<unsigned char> &bytes, const CsvLoss &loss,
                   InfoWriter *w);

}  // namespace cursorcat

#endif
