// cursorcat's progress line: its wording, when it shows, how it is written
// over and cleared, driven by a clock the test sets; and the terminal
// check, which a pipe, a file or the null device never passes.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "progress.h"
#include "test_support.h"

using cursorcat::ProgressFigures;
using cursorcat::ProgressLine;
using cursorcat::ProgressMeter;

namespace {

TEST(ProgressLineTest, BytesPercentAndRows) {
  const struct {
    ProgressFigures figures;
    const char *line;
  } cases[] = {
      {{0, -1, 0}, "cursorcat: 0 bytes read, 0 rows"},
      {{1, -1, 1}, "cursorcat: 1 byte read, 1 row"},
      {{1023, 4096, 2}, "cursorcat: 1023 bytes of 4.0 KiB read (24%), 2 rows"},
      {{1536, 3072, 20000}, "cursorcat: 1.5 KiB of 3.0 KiB read (50%), 20000 rows"},
      {{5 << 20, 10 << 20, 7}, "cursorcat: 5.0 MiB of 10.0 MiB read (50%), 7 rows"},
      {{int64_t{3} << 30, int64_t{4} << 30, 62347751},
       "cursorcat: 3.0 GiB of 4.0 GiB read (75%), 62347751 rows"},
      {{int64_t{3} << 40, -1, 9}, "cursorcat: 3.0 TiB read, 9 rows"},
      // An estimate past the size shows the whole; 0 bytes shows none.
      {{5000, 4096, 3}, "cursorcat: 4.9 KiB of 4.0 KiB read (100%), 3 rows"},
      {{10, 0, 3}, "cursorcat: 10 bytes read, 3 rows"},
  };
  for (const auto &c : cases) EXPECT_EQ(ProgressLine(c.figures), c.line);
}

// A meter on a clock the test moves, writing into a list.
struct DrivenMeter {
  int64_t now = 0;
  std::vector<std::string> written;
  ProgressMeter meter{1000, [this] { return now; },
                      [this](const std::string &text) { written.push_back(text); }};
};

TEST(ProgressMeterTest, ShowsAfterTheDelayThenAtMostEveryRefresh) {
  DrivenMeter d;
  d.meter.SetSize(100 * 1024);
  d.now = 999;
  d.meter.Look();
  EXPECT_TRUE(d.written.empty());
  d.now = 1000;
  d.meter.AddBytes(2048);
  d.meter.Look();
  ASSERT_EQ(d.written.size(), 1u);
  EXPECT_EQ(d.written[0], "\rcursorcat: 2.0 KiB of 100.0 KiB read (2%), 0 rows");
  d.now = 1000 + ProgressMeter::kRefreshMs - 1;
  d.meter.Look();
  EXPECT_EQ(d.written.size(), 1u);
  d.now = 1000 + ProgressMeter::kRefreshMs;
  d.meter.Look();
  EXPECT_EQ(d.written.size(), 2u);
}

TEST(ProgressMeterTest, RowsLookAtTheClockEveryFewHundred) {
  DrivenMeter d;
  d.now = 5000;
  for (int i = 1; i < ProgressMeter::kRowsPerLook; i++) d.meter.Row(10);
  EXPECT_TRUE(d.written.empty());
  d.meter.Row(10);
  ASSERT_EQ(d.written.size(), 1u);
  EXPECT_EQ(d.written[0], "\rcursorcat: 2.5 KiB read, 256 rows");
}

TEST(ProgressMeterTest, AShorterLineCoversTheLongerAndClearErasesIt) {
  DrivenMeter d;
  d.now = 1000;
  d.meter.SetSize(4096);
  d.meter.AddBytes(4096);
  d.meter.Look();
  const std::string first = "cursorcat: 4.0 KiB of 4.0 KiB read (100%), 0 rows";
  ASSERT_EQ(d.written.back(), "\r" + first);
  // Without the size the line is shorter: blanks cover the rest.
  d.meter.SetSize(-1);
  d.now += ProgressMeter::kRefreshMs;
  d.meter.Look();
  const std::string second = "cursorcat: 4.0 KiB read, 0 rows";
  ASSERT_EQ(d.written.size(), 2u);
  EXPECT_EQ(d.written[1], "\r" + second + std::string(first.size() - second.size(), ' '));
  d.meter.Clear();
  EXPECT_EQ(d.written.back(), "\r" + std::string(first.size(), ' ') + "\r");
  // Nothing shows after the end.
  d.now += 10 * ProgressMeter::kRefreshMs;
  d.meter.Look();
  EXPECT_EQ(d.written.size(), 3u);
  EXPECT_FALSE(d.meter.on());
}

TEST(ProgressMeterTest, ClearWritesNothingWhenNothingShowed) {
  DrivenMeter d;
  d.meter.Row(1);
  d.meter.Clear();
  EXPECT_TRUE(d.written.empty());
  ProgressMeter off;
  EXPECT_FALSE(off.on());
  off.Look();
  off.Clear();
}

// A file and the null device are no terminal; on Windows the null device
// is a character device, which _isatty alone takes for one.
TEST(ProgressTerminalTest, FilesAndTheNullDeviceAreNoTerminal) {
  const std::string path = testsupport::WriteTempFile("progress.txt", "x");
  FILE *file = fopen(path.c_str(), "rb");
  ASSERT_TRUE(file);
  EXPECT_FALSE(cursorcat::IsTerminal(file));
  fclose(file);
  remove(path.c_str());
#if defined(_WIN32)
  FILE *null_device = fopen("NUL", "wb");
#else
  FILE *null_device = fopen("/dev/null", "wb");
#endif
  ASSERT_TRUE(null_device);
  EXPECT_FALSE(cursorcat::IsTerminal(null_device));
  fclose(null_device);
}

}  // namespace
