// The per-path mask makers behind host/masks.h, for its dispatch and for
// nothing else. Each vector file defines the Vector pair for its own
// architecture and compiles to nothing elsewhere.
#ifndef VRIX_MASK_PATHS_H
#define VRIX_MASK_PATHS_H

#include <stdint.h>

#if defined(__i386__) || defined(__x86_64__) || defined(__aarch64__)
#define VRIX_VECTOR_MASKS 1
#endif

void ClassifyCSVBlocksWords(const unsigned char *b, uint32_t first,
                            uint32_t last, uint64_t *ends, uint64_t *commas,
                            uint64_t *quotes);
void NonBlankMasksWords(const unsigned char *b, uint32_t count,
                        uint64_t *masks);

#if defined(VRIX_VECTOR_MASKS)
// Whether this processor runs the vector path: checked on 32-bit x86,
// always true on x86-64 and ARM64.
bool ProcessorHasVectorSearch();
void ClassifyCSVBlocksVector(const unsigned char *b, uint32_t first,
                             uint32_t last, uint64_t *ends, uint64_t *commas,
                             uint64_t *quotes);
void NonBlankMasksVector(const unsigned char *b, uint32_t count,
                         uint64_t *masks);
#endif

#endif
