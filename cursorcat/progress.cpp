// The progress line: its wording, the terminal check and when it shows.
#include "progress.h"

#include <stdlib.h>

#include <chrono>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace cursorcat {

namespace {

// A count of bytes as a person reads it: "512 bytes", "1.5 MiB" (units of 1024).
std::string ByteText(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char *units[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  for (; value >= 1024 && unit + 1 < 5; unit++) value /= 1024;
  char text[32];
  snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

// Milliseconds of the system's steady clock.
int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The delay before the line shows: CURSORCAT_PROGRESS_AFTER when it is a
// number of milliseconds, else one second.
int64_t ProgressDelay() {
  const char *text = getenv("CURSORCAT_PROGRESS_AFTER");
  if (text && *text) {
    char *end;
    long long ms = strtoll(text, &end, 10);
    if (*end == '\0' && ms >= 0) return ms;
  }
  return 1000;
}

}  // namespace

std::string ProgressLine(const ProgressFigures &figures) {
  std::string line = "cursorcat: " + ByteText(figures.bytes);
  if (figures.size > 0) {
    int64_t percent = figures.bytes >= figures.size ? 100 : figures.bytes * 100 / figures.size;
    line += " of " + ByteText(figures.size) + " read (" + std::to_string(percent) + "%)";
  } else {
    line += " read";
  }
  return line + ", " + std::to_string(figures.rows) + (figures.rows == 1 ? " row" : " rows");
}

bool IsTerminal(FILE *stream) {
#if defined(_WIN32)
  int fd = _fileno(stream);
  DWORD mode;
  return fd >= 0 && _isatty(fd) &&
         GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode);
#else
  return isatty(fileno(stream)) == 1;
#endif
}

ProgressMeter::ProgressMeter(int64_t delay_ms, Clock clock, Writer writer)
    : clock_(std::move(clock)), writer_(std::move(writer)) {
  due_ = clock_() + delay_ms;
}

void ProgressMeter::Look() {
  if (!on()) return;
  int64_t now = clock_();
  if (now < due_) return;
  due_ = now + kRefreshMs;
  std::string line = ProgressLine(figures_);
  size_t length = line.size();
  // A shorter line leaves the end of the one before: blanks cover it.
  if (length < shown_) line.append(shown_ - length, ' ');
  writer_("\r" + line);
  if (length > shown_) shown_ = length;
}

void ProgressMeter::Clear() {
  if (on() && shown_ > 0) writer_("\r" + std::string(shown_, ' ') + "\r");
  clock_ = nullptr;
  shown_ = 0;
}

ProgressMeter StderrProgress() {
  if (!IsTerminal(stderr)) return ProgressMeter();
  return ProgressMeter(ProgressDelay(), SteadyMilliseconds, [](const std::string &text) {
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
  });
}

}  // namespace cursorcat
