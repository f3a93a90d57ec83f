// The byte classes of the CSV scanner: for each 64-byte block of a buffer,
// the masks of its line ends (CR and LF), commas and double quotes; the
// removal of the bytes its unquoting drops from a line; and where the
// line's commas stand after it.
#ifndef VRIX_CSV_CLASSES_H
#define VRIX_CSV_CLASSES_H

#include <stdint.h>

#include "bits.h"
#include "mask_path.h"

// The three on one path: the kernels of bytes/kernels.h built for the
// path's block type, one table per kernel file; squeeze is null where
// the path has no bit extract.
struct CSVKernels {
  void (*classify)(const unsigned char *b, uint32_t first, uint32_t last,
                   uint64_t *ends, uint64_t *commas, uint64_t *quotes);
  uint32_t (*drop)(unsigned char *b, const uint64_t *dropped, uint32_t from,
                   uint32_t end);
  void (*squeeze)(const uint64_t *marks, const uint64_t *dropped,
                  uint32_t start, uint32_t end, uint64_t *out);
};
extern const CSVKernels kCSVKernelsWords;
#if defined(__i386__) || defined(__x86_64__)
extern const CSVKernels kCSVKernelsSsse3, kCSVKernelsAvx2;
#elif defined(__aarch64__)
extern const CSVKernels kCSVKernelsNeon;
#endif

// The table each path takes, by the path's value: the word path's where
// the kernels are not built (SSE2 without the byte shuffle they need, a
// path of another architecture). A cursor keeps its path; each request
// below is then a load from this table and a call, inline in the scanner.
extern const CSVKernels *const kCSVKernelsOfPath[kMaskPathCount];

// Classifies blocks [first, last) of b on the path: ends gets the CR and
// LF bytes, commas the commas and quotes the double quotes. A block is
// loaded whole.
inline void ClassifyCSVBlocks(MaskPath path, const unsigned char *b,
                              uint32_t first, uint32_t last, uint64_t *ends,
                              uint64_t *commas, uint64_t *quotes) {
  kCSVKernelsOfPath[path]->classify(b, first, last, ends, commas, quotes);
}

// Removes the bytes of b in [from, end) whose bits are set in dropped, one
// word per 64-byte block of b as in the masks, moving the others down, in
// order; returns the new end. No byte before from is dropped, and no byte
// at or past end is written.
inline uint32_t DropMarkedBytes(MaskPath path, unsigned char *b,
                                const uint64_t *dropped, uint32_t from,
                                uint32_t end) {
  return kCSVKernelsOfPath[path]->drop(b, dropped, from, end);
}

// Where the path has a bit extract (BMI2 on the AVX2 path), writes to
// out, from bit start on, the bits of marks in [start, end) moved down
// past the bits set in dropped below them: where the marks stand once
// DropMarkedBytes has removed those bytes; out may be dropped itself. No
// mark is a dropped byte, and dropped has no bits before start. False,
// writing nothing, on the other paths, where counting the dropped bytes
// before each mark is cheaper.
inline bool SqueezeBits(MaskPath path, const uint64_t *marks,
                        const uint64_t *dropped, uint32_t start, uint32_t end,
                        uint64_t *out) {
  const CSVKernels *kernels = kCSVKernelsOfPath[path];
  if (kernels->squeeze == nullptr) return false;
  kernels->squeeze(marks, dropped, start, end, out);
  return true;
}

// A kernel file's table for Block, with or without the squeeze.
#define VRIX_CSV_KERNELS(Block) \
  {ClassifyCSVWith<Block>, DropMarkedBytesWith<Block>, nullptr}
#define VRIX_CSV_KERNELS_SQUEEZING(Block) \
  {ClassifyCSVWith<Block>, DropMarkedBytesWith<Block>, SqueezeBitsWith<Block>}

#endif
