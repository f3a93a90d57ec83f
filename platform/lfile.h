// The file functions the plug-ins read through: kernel32's _lopen, _lread
// and _lclose on Windows, and a thin layer with the same contract
// elsewhere. The cursors' code finds this header as "lfile.h" on the
// include path, so a build that links a file layer of its own (the tests'
// scripted one) puts that layer's header there first.
#ifndef VRIX_LFILE_H
#define VRIX_LFILE_H

#if defined(_WIN32)
#include <windows.h>
#else
#include "lfile_functions.h"
#endif

#endif
