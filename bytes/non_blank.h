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

// The makers behind it, one per path.
void NonBlankMasksWords(const unsigned char *b, uint32_t count,
                        uint64_t *masks);
#if defined(VRIX_VECTOR_MASKS)
void NonBlankMasksVector(const unsigned char *b, uint32_t count,
                         uint64_t *masks);
#endif

#endif
