// The non-blank masks with NEON.
#if defined(__aarch64__)

#include "non_blank.h"
#include "block_neon.h"
#include "kernels.h"

extern const NonBlankKernel kNonBlankNeon = NonBlankWith<NeonBlock>;

#endif
