// Runs a test once per mask path: the mask functions take it, and each
// open of a cursor linked into the test executable takes the path set here.
#ifndef VRIX_MASK_PATHS_TEST_H
#define VRIX_MASK_PATHS_TEST_H

#include <gtest/gtest.h>

#include <ostream>

#include "path_choice/path_choice.h"

namespace maskpaths {

struct PathCase {
  const char *name;
  MaskPath path;
};

// Every path of every target: each runs where the processor has it.
inline const PathCase kPaths[] = {
    {"avx2", kAvx2Path}, {"ssse3", kSsse3Path}, {"sse2", kSse2Path},
    {"neon", kNeonPath}, {"words", kWordPath},
};

inline void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

// Sets the path for the cursors the test opens, or skips the test where
// the processor does not run the path; puts the processor's own choice
// back afterwards.
class MaskPathTest : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    own_ = ChosenMaskPath();
    if (!SetMaskPathForTests(GetParam().path))
      GTEST_SKIP() << "this processor has no " << GetParam().name << " path";
    // What every cursor opened from now on takes.
    ASSERT_EQ(int{ChosenMaskPath()}, int{GetParam().path});
  }
  void TearDown() override { SetMaskPathForTests(own_); }

 private:
  MaskPath own_ = kWordPath;
};

}  // namespace maskpaths

#endif
