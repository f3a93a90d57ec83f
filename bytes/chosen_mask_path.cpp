// A new cursor takes the fastest path the processor runs. Apart from
// mask_path.cpp so that a build running the cursors' code on each path
// links another choice in its place, and the plug-ins hold nothing else.
#include "mask_path.h"

MaskPath ChosenMaskPath() { return FastestMaskPath(); }
