// The CSV kernels with SSE2 and the SSSE3 byte shuffle.
#if defined(__i386__) || defined(__x86_64__)

#include <tmmintrin.h>

#include "csv_classes.h"
#include "target.h"

VRIX_TARGET_BEGIN(VRIX_SSSE3_TARGET)
#include "block_sse.h"
#include "kernels.h"

extern const CSVKernels kCSVKernelsSsse3 = VRIX_CSV_KERNELS(Ssse3Block);
VRIX_TARGET_END

#endif
