// The non-blank masks with AVX2.
#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "non_blank.h"
#include "target.h"

// These two headers come inside the region so that the functions they define are built for AVX2.
VRIX_TARGET_BEGIN(VRIX_AVX2_TARGET)
#include "block_avx2.h"
#include "kernels.h"

extern const NonBlankKernel kNonBlankAvx2 = NonBlankWith<Avx2Block>;
VRIX_TARGET_END

#endif
