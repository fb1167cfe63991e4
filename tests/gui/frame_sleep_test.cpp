// Each program sleeps between its frames, and Timer1 keeps ticking all the
// same. Over a few seconds of drawing, the time it spends on a processor is
// a small share of the wall time: a frame costs about a millisecond of its
// 25 here (a few in a sanitizer build), so half the wall time leaves a wide
// margin for a slow machine, and a loop that never waits (a wait the kernel
// refuses, a timeout of zero) is on a processor all the time. And the frame
// on screen two seconds later is some 80 frames on (at least 10 are asked),
// not a handful: a wait that sleeps far longer than asked (a timeout given
// in the wrong unit) draws the right pictures, just rarely. (That no more
// frames are drawn than 25 ms allow, every picture check already sees.)

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/program_under_test.h"
#include "support/screen_frames.h"

namespace {

using namespace gui_test;
using namespace std::chrono_literals;

constexpr double kMostShare = 0.5;

struct SleepCase {
  const char* name;
  std::vector<std::string> command;
  bool sharedMemory;
  FireVariant variant;
};

void PrintTo(const SleepCase& c, std::ostream* out) { *out << c.name; }

class SleepsBetweenFrames : public testing::TestWithParam<SleepCase> {};

TEST_P(SleepsBetweenFrames, SpendsLittleOfTheWallTimeOnAProcessor) {
  ProgramUnderTest program(GetParam().command, {false, {}, GetParam().sharedMemory});
  ASSERT_TRUE(program.FindWindow()) << "no window";
  // Drawing (the saver shows no frame times in its caption).
  ASSERT_TRUE(program.WaitForChange(program.display.Capture(program.window))) << "no frames";
  const auto share = ProcessorShare(program.process.Pid(), 3s);
  ASSERT_TRUE(share.has_value()) << "it ended";
  EXPECT_LT(*share, kMostShare) << "on a processor " << static_cast<int>(*share * 100) << "% of the time";
  // And it drew meanwhile.
  EXPECT_TRUE(program.WaitForChange(program.display.Capture(program.window)));
  EXPECT_TRUE(program.process.IsRunning());
}

// Which of the program's frames the window shows, and when it was taken.
struct FrameSeen {
  int frame;
  Clock::time_point at;
};

std::optional<FrameSeen> FrameShown(ProgramUnderTest& program, ScreenFrames& frames) {
  std::optional<FrameSeen> seen;
  WaitUntil([&] {
    const Clock::time_point at = Clock::now();
    const Image shot = program.display.Capture(program.window);
    if (shot.Empty()) return false;
    if (const auto match = frames.Find(shot, program.launch.MostFramesBy(Clock::now()))) seen = {match->frame, at};
    return seen.has_value();
  }, kProgramTimeout, 1ms);
  return seen;
}

TEST_P(SleepsBetweenFrames, StillTicksAboutEveryTwentyFiveMilliseconds) {
  ProgramUnderTest program(GetParam().command, {false, {}, GetParam().sharedMemory});
  ASSERT_TRUE(program.FindWindow()) << "no window";
  const Rect client = program.display.Geometry(program.window);
  ScreenFrames frames(GetParam().variant, client.width, client.height, program.launch.Seeds());
  const auto first = FrameShown(program, frames);
  ASSERT_TRUE(first.has_value()) << "not one of its frames";
  std::this_thread::sleep_for(2s);
  const auto second = FrameShown(program, frames);
  ASSERT_TRUE(second.has_value()) << "not one of its frames";
  const auto nominal = static_cast<int>((second->at - first->at) / 25ms);
  EXPECT_GE(second->frame - first->frame, nominal / 8)
      << "frames " << first->frame << " and " << second->frame << " in " << nominal << " ticks' time";
}

std::vector<SleepCase> SleepCases() {
  std::vector<SleepCase> cases{{"Fire", {FIRE_EXECUTABLE}, true, FireVariant::Fire},
                               {"Emberlux", {EMBERLUX_EXECUTABLE}, true, FireVariant::Emberlux},
                               {"FireWithoutMitShm", {FIRE_EXECUTABLE}, false, FireVariant::Fire}};
#ifdef FIRE_SAVER_EXECUTABLE
  cases.push_back({"SaverInItsOwnWindow", {FIRE_SAVER_EXECUTABLE}, true, FireVariant::Fire});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, SleepsBetweenFrames, testing::ValuesIn(SleepCases()),
                         [](const testing::TestParamInfo<SleepCase>& param) { return std::string(param.param.name); });

}  // namespace
