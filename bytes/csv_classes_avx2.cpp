// The CSV kernels with AVX2, and BMI2's bit extract for the commas of a
// quoted line.
#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "csv_classes.h"
#include "target.h"

VRIX_TARGET_BEGIN(VRIX_AVX2_TARGET)
#include "block_avx2.h"
#include "kernels.h"

extern const CSVKernels kCSVKernelsAvx2 = VRIX_CSV_KERNELS_SQUEEZING(Avx2Block);
VRIX_TARGET_END

#endif
