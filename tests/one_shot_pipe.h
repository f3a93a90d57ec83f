// A Windows named pipe that serves some bytes once, for tests of reads
// from pipes.
#ifndef VRIX_ONE_SHOT_PIPE_H
#define VRIX_ONE_SHOT_PIPE_H

#if defined(_WIN32)
#include <windows.h>

#include <string>
#include <thread>

namespace testsupport {

// Serves bytes to the first program that opens a new named pipe, then
// closes it, so the reader's next read fails.
class OneShotPipe {
 public:
  explicit OneShotPipe(const std::string &bytes) {
    static int made = 0;
    name_ = "\\\\.\\pipe\\vrix-tests-" + std::to_string(GetCurrentProcessId()) +
            "-" + std::to_string(made++);
    pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND,
                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16, 1 << 16, 0, nullptr);
    writer_ = std::thread([this, bytes] {
      if (ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
        DWORD wrote = 0;
        WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
        FlushFileBuffers(pipe_);  // until the reader has all of it
      }
      CloseHandle(pipe_);
    });
  }
  // A reader of its own lets a writer still waiting for one go on.
  ~OneShotPipe() {
    HANDLE reader = CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    writer_.join();
  }
  const std::string &name() const { return name_; }
  bool made() const { return pipe_ != INVALID_HANDLE_VALUE; }

 private:
  std::string name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread writer_;
};

}  // namespace testsupport

#endif
#endif
