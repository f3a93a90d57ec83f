// Which code makes a cursor's byte masks, and moves the bytes of a quoted
// CSV line: the processor's vector unit where it has one (SSE2 and the
// SSSE3 byte shuffle on x86, NEON on ARM64), a machine word at a time
// otherwise; both give the same results. A cursor takes its path at open
// and keeps it in its state.
#ifndef VRIX_MASK_PATH_H
#define VRIX_MASK_PATH_H

#include <stdint.h>

// Targets with a vector path; each vector file compiles to nothing on the
// others.
#if defined(__i386__) || defined(__x86_64__) || defined(__aarch64__)
#define VRIX_VECTOR_MASKS 1
#endif

enum MaskPath : uint8_t {
  kWordPath = 0,    // a machine word at a time: every processor
  kVectorPath = 1,  // SSE2 and SSSE3, or NEON
};

// The path for a new cursor: the vector one when this processor has it.
// The processor is asked on the first call only.
MaskPath ChosenMaskPath();

#if defined(VRIX_MASK_PATH_HOOK)
// Test builds only, which compile the cursors' sources themselves to run
// both paths: makes ChosenMaskPath give path from now on; false, changing
// nothing, when this processor has no vector path.
bool SetMaskPathForTests(MaskPath path);
#endif

#endif
