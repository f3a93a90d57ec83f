// The file functions the plug-ins read through: kernel32's _lopen, _lread
// and _lclose on Windows, and a thin layer with the same contract elsewhere.
// A build that links its own layer (the tests' scripted one) defines
// VRIX_OWN_LFILE to get the plain declarations on Windows too.
#ifndef VRIX_LFILE_H
#define VRIX_LFILE_H

#if defined(_WIN32) && !defined(VRIX_OWN_LFILE)
#include <windows.h>
#else
#include <stdint.h>

typedef int HFILE;
typedef unsigned int UINT;
#define HFILE_ERROR (-1)
#define OF_READ 0

extern "C" {
// Opens path; mode 0 is read-only. HFILE_ERROR on failure.
HFILE _lopen(const char *path, int mode);
// Reads up to count bytes: the count read, 0 at end of file, and
// (UINT)HFILE_ERROR on failure.
UINT _lread(HFILE file, void *buffer, UINT count);
// Closes the file; HFILE_ERROR on failure.
HFILE _lclose(HFILE file);
}
#endif

#endif
