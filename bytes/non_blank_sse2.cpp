// The non-blank masks with SSE2, which 32-bit x86 processors may lack.
#if defined(__i386__) || defined(__x86_64__)

#include <tmmintrin.h>

#include "non_blank.h"
#include "target.h"

VRIX_TARGET_BEGIN(VRIX_SSE2_TARGET)
#include "block_sse.h"
#include "kernels.h"

extern const NonBlankKernel kNonBlankSse2 = NonBlankWith<Sse2Block>;
VRIX_TARGET_END

#endif
