// _lopen, _lread and _lclose over in-memory files with scripted reads.
#include "scripted_lfile.h"

#include <string.h>

#include <algorithm>
#include <map>

#include "lfile.h"

namespace scripted {
namespace {

// Serves files from memory: SetFile stores bytes and a read script under a path, _lopen gives each
// handle its own position and script step, and _lread moves both on. Handles point at the stored
// File, so setting a path again changes what its open handles read. The read count spans all
// handles until the next SetFile.
struct File {
  std::string bytes;
  std::vector<int> reads;
};

struct Handle {
  // Stays valid as files are added, since a std::map never moves its elements.
  const File *file;
  size_t position = 0;
  size_t step = 0;
};

std::map<std::string, File> files;
std::map<HFILE, Handle> handles;
HFILE next_handle = 3;
int reads = 0;

}  // namespace

void SetFile(const std::string &path, const std::string &bytes,
             std::vector<int> script) {
  files[path] = File{bytes, std::move(script)};
  reads = 0;
}

int Reads() { return reads; }
int OpenHandles() { return static_cast<int>(handles.size()); }

}  // namespace scripted

using namespace scripted;

extern "C" HFILE _lopen(const char *path, int mode) {
  auto it = files.find(path);
  if (mode != OF_READ || it == files.end()) return HFILE_ERROR;
  handles[next_handle] = Handle{&it->second};
  return next_handle++;
}

extern "C" UINT _lread(HFILE file, void *buffer, UINT count) {
  reads++;
  auto it = handles.find(file);
  if (it == handles.end()) return static_cast<UINT>(HFILE_ERROR);
  Handle &h = it->second;
  size_t n = std::min<size_t>(count, h.file->bytes.size() - h.position);
  if (h.step < h.file->reads.size()) {
    // With 17 bytes and the script 5, 3, large reads return 5, 3, then 9.
    int cap = h.file->reads[h.step++];
    // Tested before the cap applies: as a size_t, -1 would be huge and cap nothing.
    if (cap == kFail) return static_cast<UINT>(HFILE_ERROR);
    n = std::min<size_t>(n, cap);
  }
  memcpy(buffer, h.file->bytes.data() + h.position, n);
  h.position += n;
  return static_cast<UINT>(n);
}

extern "C" HFILE _lclose(HFILE file) {
  // erase returns how many it removed, so a second close gives HFILE_ERROR.
  return handles.erase(file) ? 0 : HFILE_ERROR;
}
