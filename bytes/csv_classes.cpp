// Hands the CSV scanner's requests to the cursor's path.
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

uint32_t DropMarkedBytes(MaskPath path, unsigned char *b,
                         const uint64_t *dropped, uint32_t from, uint32_t end) {
#if defined(VRIX_VECTOR_MASKS)
  if (path == kVectorPath) return DropMarkedBytesVector(b, dropped, from, end);
#endif
  (void)path;
  return DropMarkedBytesWords(b, dropped, from, end);
}
