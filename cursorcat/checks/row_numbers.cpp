// Row numbers from the plug-ins' own readers, stepped with the cursor.
#include "row_numbers.h"

#include "../../csv/csv_scanner.h"
#include "../../dbf/dbf_records.h"

namespace cursorcat {

// What RowNumbers reads with: the CSV reader, or for a table the reader's
// read buffer alone, walked record by record.
struct RowNumbers::State {
  bool csv = false;
  CSVReader reader{};
  CSVFields fields{};
  uint32_t record_length = 0;
  int64_t record = 0;  // records walked
};

RowNumbers::~RowNumbers() {
  if (state_) ReadBufferClose(&state_->reader.input);
  delete state_;
}

bool RowNumbers::Open(const std::string &path, const std::string &format,
                      const DbfHeader &header) {
  // Records of no bytes would never move the walk on, as in the scan.
  const bool csv = format == "csv";
  if (!csv && header.record_length <= 0) return false;
  auto *s = new State;
  s->csv = csv;
  if (!ReadBufferOpen(&s->reader.input, path.c_str())) {
    delete s;
    return false;
  }
  state_ = s;
  s->reader.mask_path = ChosenMaskPath();
  if (s->csv) return true;
  s->record_length = static_cast<uint32_t>(header.record_length);
  ReadBufferRefill(&s->reader.input);
  DBFSkipToRecords(&s->reader.input, header.header_length);
  return true;
}

int64_t RowNumbers::Next() {
  State *s = state_;
  if (s == nullptr) return 0;
  if (s->csv)
    return CSVScanRow(&s->reader, &s->fields) == kCSVRow ? s->reader.line : 0;
  ReadBuffer *in = &s->reader.input;
  for (int32_t at; (at = DBFNextRecord(in, s->record_length)) >= 0;) {
    s->record++;
    if (!DBFRecordIsDeleted(in->bytes + at)) return s->record;
  }
  return 0;
}

}  // namespace cursorcat
