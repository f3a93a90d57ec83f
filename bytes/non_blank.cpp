// Hands a request for non-blank masks to the kernel of the cursor's path:
// SSE2's wherever the processor has it.
#include "non_blank.h"

void NonBlankMasks(MaskPath path, const unsigned char *b, uint32_t count,
                   uint64_t *masks) {
  switch (path) {
#if defined(__i386__) || defined(__x86_64__)
    case kAvx2Path:
      return kNonBlankAvx2(b, count, masks);
    case kSse2Path:
    case kSsse3Path:
      return kNonBlankSse2(b, count, masks);
#elif defined(__aarch64__)
    case kNeonPath:
      return kNonBlankNeon(b, count, masks);
#endif
    default:
      return kNonBlankWords(b, count, masks);
  }
}
