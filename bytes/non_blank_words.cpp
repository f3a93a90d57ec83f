// The non-blank masks a machine word at a time.
#include "non_blank.h"
#include "block_words.h"
#include "kernels.h"

extern const NonBlankKernel kNonBlankWords = NonBlankWith<WordBlock>;
