// Runs a test once per search path: the mask functions take it, and each
// open of a cursor linked into the test executable takes the path set here.
#ifndef VRIX_SEARCH_PATHS_TEST_H
#define VRIX_SEARCH_PATHS_TEST_H

#include <gtest/gtest.h>

#include <ostream>

#include "../host/search.h"

namespace searchpaths {

struct PathCase {
  const char *name;
  SearchPath path;
};

inline const PathCase kPaths[] = {
    {"vector", kSearchVector},
    {"words", kSearchWords},
};

inline void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

// Sets the path for the cursors the test opens, or skips the test where
// the processor has no vector path; puts the processor's own choice back
// afterwards.
class SearchPathTest : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    own_ = ChosenSearchPath();
    if (!SetSearchPathForTests(GetParam().path))
      GTEST_SKIP() << "this processor has no vector path";
  }
  void TearDown() override { SetSearchPathForTests(own_); }

 private:
  SearchPath own_ = kSearchWords;
};

}  // namespace searchpaths

#endif
