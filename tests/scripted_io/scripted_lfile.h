// A file layer for tests whose reads follow a script: short reads and read
// errors at chosen points, over bytes held in memory.
#ifndef VRIX_SCRIPTED_LFILE_H
#define VRIX_SCRIPTED_LFILE_H

#include <string>
#include <vector>

namespace scripted {

enum { kFail = -1 };

// What the file named path holds and how its reads go: each entry of reads
// caps one _lread (kFail makes it fail); once they run out, reads are whole.
void SetFile(const std::string &path, const std::string &bytes,
             std::vector<int> reads = {});

// Calls made since the last SetFile.
int Reads();
int OpenHandles();

}  // namespace scripted

#endif
