// The mask paths' names, as tests, fuzz runs and the benchmark give them.
#include "path_choice.h"

#include <string.h>

const char *MaskPathName(MaskPath path) {
  static const char *const kNames[kMaskPathCount] = {"words", "sse2", "ssse3",
                                                     "avx2", "neon"};
  return path < kMaskPathCount ? kNames[path] : "?";
}

MaskPath RunningPathNamed(const char *name, MaskPath fallback) {
  for (int path = 0; name != nullptr && path < kMaskPathCount; path++)
    if (strcmp(name, MaskPathName(static_cast<MaskPath>(path))) == 0 &&
        MaskPathRuns(static_cast<MaskPath>(path)))
      return static_cast<MaskPath>(path);
  return fallback;
}
