// Runs a test once per mask path: the mask functions take it, and each
// open of a cursor linked into the test executable takes the path set here.
#ifndef VRIX_MASK_PATHS_TEST_H
#define VRIX_MASK_PATHS_TEST_H

#include <gtest/gtest.h>

#include <ostream>

#include "../bytes/mask_path.h"

namespace maskpaths {

struct PathCase {
  const char *name;
  MaskPath path;
};

inline const PathCase kPaths[] = {
    {"vector", kVectorPath},
    {"words", kWordPath},
};

inline void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

// Sets the path for the cursors the test opens, or skips the test where
// the processor has no vector path; puts the processor's own choice back
// afterwards.
class MaskPathTest : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    own_ = ChosenMaskPath();
    if (!SetMaskPathForTests(GetParam().path))
      GTEST_SKIP() << "this processor has no vector path";
  }
  void TearDown() override { SetMaskPathForTests(own_); }

 private:
  MaskPath own_ = kWordPath;
};

}  // namespace maskpaths

#endif
