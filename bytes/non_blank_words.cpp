// The non-blank masks a machine word at a time: the path of processors
// without a vector unit.
#include "non_blank.h"
#include "word_bytes.h"

using namespace wordbytes;

void NonBlankMasksWords(const unsigned char *b, uint32_t count,
                        uint64_t *masks) {
  for (uint32_t k = 0; k < count; k++) {
    uint64_t blank = 0;
    for (unsigned i = 0; i < 64; i += sizeof(Word))
      blank |= Gather(EqualBytes(LoadWord(b + 64 * k + i), ' ')) << i;
    masks[k] = ~blank;
  }
}
