// Hands a request for non-blank masks to the cursor's path.
#include "non_blank.h"

void NonBlankMasks(MaskPath path, const unsigned char *b, uint32_t count,
                   uint64_t *masks) {
#if defined(VRIX_VECTOR_MASKS)
  if (path == kVectorPath) return NonBlankMasksVector(b, count, masks);
#endif
  (void)path;
  NonBlankMasksWords(b, count, masks);
}
