// The non-blank masks of the dBase cursor: bit i of masks[j] set where
// byte 64j + i from b is not a space.
#ifndef VRIX_NON_BLANK_H
#define VRIX_NON_BLANK_H

#include <stdint.h>

#include "bits.h"
#include "mask_path.h"

// The masks of the count blocks from b, made on the path.
void NonBlankMasks(MaskPath path, const unsigned char *b, uint32_t count,
                   uint64_t *masks);

// The kernel of bytes/kernels.h built for each path's block type, one per
// kernel file.
typedef void (*NonBlankKernel)(const unsigned char *b, uint32_t count,
                               uint64_t *masks);
extern const NonBlankKernel kNonBlankWords;
#if defined(__i386__) || defined(__x86_64__)
extern const NonBlankKernel kNonBlankSse2, kNonBlankAvx2;
#elif defined(__aarch64__)
extern const NonBlankKernel kNonBlankNeon;
#endif

#endif
