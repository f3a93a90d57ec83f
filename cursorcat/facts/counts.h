// The counts of a full pass over the file by the plug-ins' own readers,
// as --summary gives them after the rows.
#ifndef VRIX_COUNTS_H
#define VRIX_COUNTS_H

#include "../checks/csv_checks.h"
#include "../checks/dbf_checks.h"
#include "../output/info_writer.h"

namespace cursorcat {

// Writes the counts of a walk over the records of a table whose header is
// header: rows, deleted records, records, where the 0x1A end byte begins
// one, and the bytes left over.
void WriteTableCounts(const DbfRecords &records, const DbfHeader &header, InfoWriter *w);

// Writes the counts of a pass over a CSV file (spooled: a stream copied
// only as far as its rows go): rows, cut rows, empty lines, where the rows
// end, and the bytes up to there and after.
void WriteCsvCounts(const CsvLoss &loss, bool spooled, InfoWriter *w);

}  // namespace cursorcat

#endif
