// The byte classes of the CSV scanner: for each 64-byte block of a buffer,
// the masks of its line ends (CR and LF), commas and double quotes.
#ifndef VRIX_CSV_CLASSES_H
#define VRIX_CSV_CLASSES_H

#include <stdint.h>

#include "bits.h"
#include "mask_path.h"

// Classifies blocks [first, last) of b on the path: ends gets the CR and
// LF bytes, commas the commas and quotes the double quotes. A block is
// loaded whole.
void ClassifyCSVBlocks(MaskPath path, const unsigned char *b, uint32_t first,
                       uint32_t last, uint64_t *ends, uint64_t *commas,
                       uint64_t *quotes);

// The classifiers behind it, one per path.
void ClassifyCSVBlocksWords(const unsigned char *b, uint32_t first,
                            uint32_t last, uint64_t *ends, uint64_t *commas,
                            uint64_t *quotes);
#if defined(VRIX_VECTOR_MASKS)
void ClassifyCSVBlocksVector(const unsigned char *b, uint32_t first,
                             uint32_t last, uint64_t *ends, uint64_t *commas,
                             uint64_t *quotes);
#endif

#endif
