// The byte classes of the CSV scanner: for each 64-byte block of a buffer,
// the masks of its line ends (CR and LF), commas and double quotes; and
// the removal of the bytes its unquoting drops from a line.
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

// Removes the bytes of b in [from, end) whose bits are set in dropped, one
// word per 64-byte block of b as in the masks, moving the others down, in
// order; returns the new end. No byte before from is dropped, and no byte
// at or past end is written.
uint32_t DropMarkedBytes(MaskPath path, unsigned char *b,
                         const uint64_t *dropped, uint32_t from, uint32_t end);

// The code behind both, one per path.
void ClassifyCSVBlocksWords(const unsigned char *b, uint32_t first,
                            uint32_t last, uint64_t *ends, uint64_t *commas,
                            uint64_t *quotes);
uint32_t DropMarkedBytesWords(unsigned char *b, const uint64_t *dropped,
                              uint32_t from, uint32_t end);
#if defined(VRIX_VECTOR_MASKS)
void ClassifyCSVBlocksVector(const unsigned char *b, uint32_t first,
                             uint32_t last, uint64_t *ends, uint64_t *commas,
                             uint64_t *quotes);
uint32_t DropMarkedBytesVector(unsigned char *b, const uint64_t *dropped,
                               uint32_t from, uint32_t end);
#endif

#endif
