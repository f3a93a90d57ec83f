// _lopen, _lread and _lclose with kernel32's contract, declared for a
// layer that defines them itself: the POSIX one (lfile_posix.cpp), or the
// tests' scripted one, on Windows too.
#ifndef VRIX_LFILE_FUNCTIONS_H
#define VRIX_LFILE_FUNCTIONS_H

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
