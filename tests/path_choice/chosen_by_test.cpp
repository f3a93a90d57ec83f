// The choice of path in the test programs that compile the cursors' code
// themselves: the fastest, until a test sets another.
#include <atomic>

#include "path_choice.h"

namespace {

// The path a test set; kNotSet before any did.
constexpr int kNotSet = -1;
std::atomic<int> set_path{kNotSet};

}  // namespace

MaskPath ChosenMaskPath() {
  int path = set_path.load(std::memory_order_relaxed);
  return path == kNotSet ? FastestMaskPath() : static_cast<MaskPath>(path);
}

bool SetMaskPathForTests(MaskPath path) {
  if (!MaskPathRuns(path)) return false;
  set_path.store(path, std::memory_order_relaxed);
  return true;
}
