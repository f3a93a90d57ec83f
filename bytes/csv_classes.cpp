// Hands a request for CSV byte classes to the cursor's path.
#include "csv_classes.h"

void ClassifyCSVBlocks(MaskPath path, const unsigned char *b, uint32_t first,
                       uint32_t last, uint64_t *ends, uint64_t *commas,
                       uint64_t *quotes) {
#if defined(VRIX_VECTOR_MASKS)
  if (path == kVectorPath)
    return ClassifyCSVBlocksVector(b, first, last, ends, commas, quotes);
#endif
  (void)path;
  ClassifyCSVBlocksWords(b, first, last, ends, commas, quotes);
}
