// The file functions of the cursors linked into the scripted tests: the
// scripted layer's own definitions (scripted_lfile.cpp), on Windows in
// place of kernel32's. This folder comes first on those programs' include
// path, so the cursors' "lfile.h" is this one.
#ifndef VRIX_SCRIPTED_IO_LFILE_H
#define VRIX_SCRIPTED_IO_LFILE_H

#include "../../platform/lfile_functions.h"

#endif
