// The CSV kernels a machine word at a time: the path of processors
// without a vector unit the kernels are built for.
#include "csv_classes.h"
#include "block_words.h"
#include "kernels.h"

extern const CSVKernels kCSVKernelsWords = VRIX_CSV_KERNELS(WordBlock);
