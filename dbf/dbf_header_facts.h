// The header facts of a dBase table that the table cursor never consults
// and cursorcat reports: what the version byte stands for and the record
// count the header states. Only cursorcat links this unit, so the plug-in
// carries none of it.
#ifndef VRIX_DBF_HEADER_FACTS_H
#define VRIX_DBF_HEADER_FACTS_H

#include <stdint.h>

#include "dbf_layout.h"

// What a version byte (header byte 0) stands for, as the writers that use
// it have it.
struct DBFVersion {
  unsigned char byte;
  const char *name;     // "dBase III or later, without memo", ...; "unknown"
  int header_size;      // bytes before the field descriptors; all but dBase II's
                        // 8 begin with the 32-byte header's numbers
  int descriptor_size;  // bytes of each field descriptor
  bool foxpro;          // written by FoxPro, whose I, Y, T, B fields are binary
};

// The version the byte stands for; an unknown one has the name "unknown",
// a 32-byte header, 32-byte descriptors and no FoxPro fields.
DBFVersion DBFFindVersion(unsigned char byte);

// The number of records the header states (bytes 4 to 7); the first 32
// bytes must be there.
uint32_t DBFRecordCount(const unsigned char *bytes);

#endif
