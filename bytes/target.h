// The instruction sets the vector kernels are built for, named in one
// place. A kernel file includes its headers, then opens a region with
// VRIX_TARGET_BEGIN, in which every function it defines is built for the
// named set, and closes it with VRIX_TARGET_END. The rest of the plug-in
// is built for the target's base set, so only code a cursor reaches after
// ChosenMaskPath has asked the processor runs the newer instructions.
// GCC and clang take the set from different pragmas.
#ifndef VRIX_TARGET_H
#define VRIX_TARGET_H

#define VRIX_SSE2_TARGET "sse2"
#define VRIX_SSSE3_TARGET "ssse3"
#define VRIX_AVX2_TARGET "avx2,bmi,bmi2,popcnt"

#define VRIX_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define VRIX_TARGET_BEGIN(set) \
  VRIX_PRAGMA(clang attribute push(__attribute__((target(set))), apply_to = function))
#define VRIX_TARGET_END _Pragma("clang attribute pop")
#else
#define VRIX_TARGET_BEGIN(set) \
  _Pragma("GCC push_options") VRIX_PRAGMA(GCC target(set))
#define VRIX_TARGET_END _Pragma("GCC pop_options")
#endif

#endif
