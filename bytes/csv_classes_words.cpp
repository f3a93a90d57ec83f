// The CSV byte classes a machine word at a time, and the removal of
// dropped bytes a byte at a time: the path of processors without a vector
// unit.
#include "csv_classes.h"
#include "drop_bytes.h"
#include "word_bytes.h"

using namespace wordbytes;

namespace {

// Writes each byte of the piece to to[n], n counting the kept bytes before
// it, so a dropped byte is written over by the next kept one.
void CompactWords(const unsigned char *piece, unsigned char *to,
                  uint32_t keep) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < 16; i++) {
    to[n] = piece[i];
    n += keep >> i & 1;
  }
}

}  // namespace

void ClassifyCSVBlocksWords(const unsigned char *b, uint32_t first,
                            uint32_t last, uint64_t *ends, uint64_t *commas,
                            uint64_t *quotes) {
  for (uint32_t k = first; k < last; k++) {
    const unsigned char *block = b + 64 * k;
    uint64_t e = 0, c = 0, q = 0;
    for (unsigned i = 0; i < 64; i += sizeof(Word)) {
      Word w = LoadWord(block + i);
      e |= Gather(EqualBytes(w, '\r') | EqualBytes(w, '\n')) << i;
      c |= Gather(EqualBytes(w, ',')) << i;
      q |= Gather(EqualBytes(w, '"')) << i;
    }
    ends[k] = e;
    commas[k] = c;
    quotes[k] = q;
  }
}

uint32_t DropMarkedBytesWords(unsigned char *b, const uint64_t *dropped,
                              uint32_t from, uint32_t end) {
  return DropMarkedBytesWith<CompactWords>(b, dropped, from, end);
}
