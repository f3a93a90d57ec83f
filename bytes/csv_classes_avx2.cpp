// The CSV kernels with AVX2, and on x86-64 BMI2's bit extract for the
// commas of a quoted line.
#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "csv_classes.h"
#include "target.h"

VRIX_TARGET_BEGIN(VRIX_AVX2_TARGET)
#include "block_avx2.h"
#include "kernels.h"

// A 32-bit processor squeezes a mask word in two halves, with a carry
// between them, which is slower there than counting the dropped bytes
// before each comma (measured in the 32-bit DLLs): only x86-64 squeezes.
#if defined(__x86_64__)
extern const CSVKernels kCSVKernelsAvx2 = VRIX_CSV_KERNELS_SQUEEZING(Avx2Block);
#else
extern const CSVKernels kCSVKernelsAvx2 = VRIX_CSV_KERNELS(Avx2Block);
#endif
VRIX_TARGET_END

#endif
