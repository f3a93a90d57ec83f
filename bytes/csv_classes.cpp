// The CSV kernels each mask path takes. A processor with SSE2 but not
// SSSE3 takes the word path's here: the CSV kernels need the byte shuffle.
#include "csv_classes.h"

static_assert(kWordPath == 0 && kSse2Path == 1 && kSsse3Path == 2 &&
                  kAvx2Path == 3 && kNeonPath == 4 && kMaskPathCount == 5,
              "the table lists the paths in the order of their values");

extern const CSVKernels *const kCSVKernelsOfPath[kMaskPathCount] = {
#if defined(__i386__) || defined(__x86_64__)
    &kCSVKernelsWords, &kCSVKernelsWords, &kCSVKernelsSsse3,
    &kCSVKernelsAvx2,  &kCSVKernelsWords,
#elif defined(__aarch64__)
    &kCSVKernelsWords, &kCSVKernelsWords, &kCSVKernelsWords,
    &kCSVKernelsWords, &kCSVKernelsNeon,
#else
    &kCSVKernelsWords, &kCSVKernelsWords, &kCSVKernelsWords,
    &kCSVKernelsWords, &kCSVKernelsWords,
#endif
};
