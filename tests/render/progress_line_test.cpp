/*
 * Feeds the progress line time points counted from one start, so its throttling is checked without
 * sleeping and whatever the machine's speed.
 */
#include "tools/fire_render/progress_line.h"

#include <gtest/gtest.h>

namespace {

using fire_render::ProgressLine;
using std::chrono::milliseconds;

TEST(ProgressLine, QuietForTheFirstSecond) {
  const auto start = ProgressLine::Clock::now();
  ProgressLine progress(3, start);
  EXPECT_EQ(progress.Update(1, start + milliseconds(10)), "");
  EXPECT_EQ(progress.Update(3, start + milliseconds(999)), "");
  // Nothing was shown, so there is no line to end.
  EXPECT_EQ(progress.Finish(), "");
}

TEST(ProgressLine, RewritesOneLineAtMostTenTimesASecondThenEndsIt) {
  const auto start = ProgressLine::Clock::now();
  ProgressLine progress(100, start);
  EXPECT_EQ(progress.Update(40, start + milliseconds(1000)), "\rfire-render: frame 40/100");
  EXPECT_EQ(progress.Update(41, start + milliseconds(1050)), "");
  // 100 ms after the text shown at 1000 ms; the silent call at 1050 ms did not restart the
  // interval.
  EXPECT_EQ(progress.Update(45, start + milliseconds(1100)), "\rfire-render: frame 45/100");
  // The last frame is always shown, so the line ends complete.
  EXPECT_EQ(progress.Update(100, start + milliseconds(1110)), "\rfire-render: frame 100/100");
  EXPECT_EQ(progress.Finish(), "\n");
}

}  // namespace
