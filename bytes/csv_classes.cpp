// Hands the CSV scanner's requests to the kernels of the cursor's path. A
// processor with SSE2 but not SSSE3 takes the word path here: the CSV
// kernels need the byte shuffle.
#include "csv_classes.h"

namespace {

const CSVKernels &KernelsFor(MaskPath path) {
  switch (path) {
#if defined(__i386__) || defined(__x86_64__)
    case kAvx2Path:
      return kCSVKernelsAvx2;
    case kSsse3Path:
      return kCSVKernelsSsse3;
#elif defined(__aarch64__)
    case kNeonPath:
      return kCSVKernelsNeon;
#endif
    default:
      return kCSVKernelsWords;
  }
}

}  // namespace

void ClassifyCSVBlocks(MaskPath path, const unsigned char *b, uint32_t first,
                       uint32_t last, uint64_t *ends, uint64_t *commas,
                       uint64_t *quotes) {
  KernelsFor(path).classify(b, first, last, ends, commas, quotes);
}

uint32_t DropMarkedBytes(MaskPath path, unsigned char *b,
                         const uint64_t *dropped, uint32_t from, uint32_t end) {
  return KernelsFor(path).drop(b, dropped, from, end);
}

bool SqueezeBits(MaskPath path, const uint64_t *marks, const uint64_t *dropped,
                 uint32_t start, uint32_t end, uint64_t *out) {
  const CSVKernels &kernels = KernelsFor(path);
  if (kernels.squeeze == nullptr) return false;
  kernels.squeeze(marks, dropped, start, end, out);
  return true;
}
