// The line search and the split as separate calls, for cursorcat's checks,
// which count every line, empty ones too, before a row is split: the steps
// of the row scan, built into cursorcat only, so the plug-in holds none of
// them.
#include "csv_scan_steps.h"

CSVScanEnd CSVFindLine(CSVReader *s, CSVLine *line) { return FindLine(s, line); }

void CSVSplitLine(CSVReader *s, const CSVLine &line, CSVFields *fields) {
  SplitLine(s, line, fields);
}
