// Picks the mask path once per process.
#include "mask_path.h"

#if defined(__i386__) && !defined(__SSE2__)
#include <cpuid.h>
#endif

namespace {

// The path new cursors take; -1 until the processor has been asked.
int chosen_path = -1;

// Whether this processor runs the vector path. Every x86-64 and ARM64
// processor does; a 32-bit x86 one says in CPUID leaf 1 whether it has
// SSE2 (a processor too old for CPUID has none).
bool VectorPathRuns() {
#if !defined(VRIX_VECTOR_MASKS)
  return false;
#elif defined(__i386__) && !defined(__SSE2__)
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE2) != 0;
#else
  return true;
#endif
}

}  // namespace

MaskPath ChosenMaskPath() {
  if (chosen_path < 0) chosen_path = VectorPathRuns() ? kVectorPath : kWordPath;
  return static_cast<MaskPath>(chosen_path);
}

#if defined(VRIX_MASK_PATH_HOOK)
bool SetMaskPathForTests(MaskPath path) {
  if (path == kVectorPath && !VectorPathRuns()) return false;
  chosen_path = path;
  return true;
}
#endif
