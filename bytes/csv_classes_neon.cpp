// The CSV kernels with NEON.
#if defined(__aarch64__)

#include "csv_classes.h"
#include "block_neon.h"
#include "kernels.h"

extern const CSVKernels kCSVKernelsNeon = VRIX_CSV_KERNELS(NeonBlock);

#endif
