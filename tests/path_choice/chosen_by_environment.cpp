// The choice of path in the plug-ins of the benchmark and memcheck builds
// (-DVRIX_MASK_PATH_ENV=ON), to run them on each path: the one the
// environment variable VRIX_MASK_PATH names, where the processor runs it,
// else the fastest.
#include <stdlib.h>

#include "path_choice.h"

MaskPath ChosenMaskPath() {
  return RunningPathNamed(getenv("VRIX_MASK_PATH"), FastestMaskPath());
}
