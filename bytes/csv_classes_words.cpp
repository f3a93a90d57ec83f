// The CSV byte classes a machine word at a time: the path of processors
// without a vector unit.
#include "csv_classes.h"
#include "word_bytes.h"

using namespace wordbytes;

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
