// The row scan of the CSV reader, the one call the cursor makes per row:
// the line search and the split of csv_scan_steps.h, passing empty lines.
#include "csv_scan_steps.h"

CSVScanEnd CSVScanRow(CSVReader *s, CSVFields *fields) {
  CSVLine line;
  CSVScanEnd why;
  do why = FindLine(s, &line);
  while (why == kCSVRow && !CSVLineIsRow(line));
  if (why == kCSVRow) SplitLine(s, line, fields);
  return why;
}
