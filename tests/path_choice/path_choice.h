// The mask paths by name, and the choices of path that the tests, the fuzz
// targets and the benchmark build link in place of the plug-ins' own
// (bytes/chosen_mask_path.cpp): chosen_by_test.cpp, where a test sets the
// path, and chosen_by_environment.cpp, where VRIX_MASK_PATH names it.
#ifndef VRIX_PATH_CHOICE_H
#define VRIX_PATH_CHOICE_H

#include "../../bytes/mask_path.h"

// The path's name: "words", "sse2", "ssse3", "avx2" or "neon".
const char *MaskPathName(MaskPath path);

// The path called name when this processor runs it; otherwise (no such
// path, it does not run here, or name is null) fallback.
MaskPath RunningPathNamed(const char *name, MaskPath fallback);

// In a build linking chosen_by_test.cpp: makes ChosenMaskPath give path
// from now on; false, changing nothing, when this processor does not run it.
bool SetMaskPathForTests(MaskPath path);

#endif
