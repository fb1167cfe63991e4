// Each program sleeps between its frames: over a few seconds of drawing,
// the time it spends on a processor is a small share of the wall time. A
// frame costs about a millisecond of its 25 here (a few in a sanitizer
// build), so half the wall time leaves a wide margin for a slow machine,
// and a loop that never waits (a wait the kernel refuses, a timeout of
// zero) is on a processor all the time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/program_under_test.h"

namespace {

using namespace gui_test;
using namespace std::chrono_literals;

constexpr double kMostShare = 0.5;

struct SleepCase {
  const char* name;
  std::vector<std::string> command;
  bool sharedMemory;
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

std::vector<SleepCase> SleepCases() {
  std::vector<SleepCase> cases{{"Fire", {FIRE_EXECUTABLE}, true},
                               {"Emberlux", {EMBERLUX_EXECUTABLE}, true},
                               {"FireWithoutMitShm", {FIRE_EXECUTABLE}, false}};
#ifdef FIRE_SAVER_EXECUTABLE
  cases.push_back({"SaverInItsOwnWindow", {FIRE_SAVER_EXECUTABLE}, true});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, SleepsBetweenFrames, testing::ValuesIn(SleepCases()),
                         [](const testing::TestParamInfo<SleepCase>& param) { return std::string(param.param.name); });

}  // namespace
