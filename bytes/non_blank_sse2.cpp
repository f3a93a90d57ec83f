// The non-blank masks with SSE2, the vector path on x86.
//
// On 32-bit x86 the rest of the plug-in is built for processors without
// SSE2, so this file alone turns it on. Only a cursor on the vector path
// calls in here, and ChosenMaskPath gives that path only after CPUID has
// said the processor has it.
#if defined(__i386__) || defined(__x86_64__)

#if !defined(__SSE2__)
#pragma GCC target("sse2")
#endif

#include "non_blank.h"
#include "vector_x86.h"

void NonBlankMasksVector(const unsigned char *b, uint32_t count,
                         uint64_t *masks) {
  for (uint32_t k = 0; k < count; k++) {
    const unsigned char *block = b + 64 * k;
    masks[k] = ~Join(Equal16(Load16(block), ' '),
                     Equal16(Load16(block + 16), ' '),
                     Equal16(Load16(block + 32), ' '),
                     Equal16(Load16(block + 48), ' '));
  }
}

#endif
