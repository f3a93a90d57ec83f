// The progress line cursorcat shows on a terminal while a long run reads
// its rows: bytes read, the percent of the file where its size is known,
// and the rows so far, written over in place and cleared at the end.
#ifndef VRIX_PROGRESS_H
#define VRIX_PROGRESS_H

#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>

namespace cursorcat {

// What the progress line tells.
struct ProgressFigures {
  int64_t bytes = 0;  // read so far, as far as the rows tell
  int64_t size = -1;  // the file's size; -1 when unknown
  int64_t rows = 0;   // yielded so far
};

// The line for the figures, without a line end:
// "cursorcat: 1.5 MiB of 3.0 MiB read (50%), 20000 rows".
std::string ProgressLine(const ProgressFigures &figures);

// Whether the stream is a terminal: on Windows a console (a character
// device such as NUL is none).
bool IsTerminal(FILE *stream);

// Shows the progress line once the run has gone on for a while, and again
// at most every refresh; the clock (milliseconds from any start) and the
// writer (the bytes for the terminal) are given, so tests can drive it.
class ProgressMeter {
 public:
  using Clock = std::function<int64_t()>;
  using Writer = std::function<void(const std::string &)>;
  enum { kRefreshMs = 250, kRowsPerLook = 256 };

  // A meter that shows nothing.
  ProgressMeter() = default;
  // Shows the line after delay_ms from now.
  ProgressMeter(int64_t delay_ms, Clock clock, Writer writer);

  bool on() const { return static_cast<bool>(clock_); }
  void SetSize(int64_t size) { figures_.size = size; }
  void AddBytes(int64_t bytes) { figures_.bytes += bytes; }
  // Counts a row and its bytes; looks at the clock every kRowsPerLook rows.
  void Row(int64_t bytes) {
    figures_.bytes += bytes;
    if (++figures_.rows % kRowsPerLook == 0) Look();
  }
  // Shows the line when it is due.
  void Look();
  // Removes the line shown, if any; nothing shows after.
  void Clear();

 private:
  Clock clock_;
  Writer writer_;
  ProgressFigures figures_;
  int64_t due_ = 0;     // when the line is next shown
  size_t shown_ = 0;    // the length of the line on the terminal
};

// The meter for this run, on stderr, or one that shows nothing when
// stderr is no terminal. The delay is CURSORCAT_PROGRESS_AFTER
// milliseconds when that is set to a number, else one second.
ProgressMeter StderrProgress();

}  // namespace cursorcat

#endif
