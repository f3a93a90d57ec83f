// Which code makes a cursor's byte masks, and moves the bytes of a quoted
// CSV line: the widest unit of the processor that the kernels are built
// for, or a machine word at a time; every path gives the same results. A
// cursor takes its path at open and keeps it in its state.
#ifndef VRIX_MASK_PATH_H
#define VRIX_MASK_PATH_H

#include <stdint.h>

enum MaskPath : uint8_t {
  kWordPath = 0,   // a machine word at a time: every processor
  kSse2Path = 1,   // x86 with SSE2: the dBase masks (CSV takes words)
  kSsse3Path = 2,  // x86 with SSE2 and SSSE3's byte shuffle
  kAvx2Path = 3,   // x86 with AVX2, BMI1, BMI2, POPCNT, YMM state saved
  kNeonPath = 4,   // ARM64, where every processor has NEON
};
constexpr int kMaskPathCount = 5;

// Whether this processor, and its operating system, run path.
bool MaskPathRuns(MaskPath path);

// The fastest path this processor runs. It is worked out on the first
// call only; calls from several threads at once all get the same path.
MaskPath FastestMaskPath();

// The path for a new cursor. Defined in a unit of its own
// (chosen_mask_path.cpp, the fastest path), which a build that runs the
// cursors' code on each path in turn replaces with its own.
MaskPath ChosenMaskPath();

#endif
