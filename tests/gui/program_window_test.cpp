// What both programs show in their real windows under Xvfb, one table of
// cases: the caption before and after the first frame, and the picture,
// which must be one of the program's own frames to the bit, also after the
// window was moved, unmapped and mapped again (as on iconify and restore).
// Each program runs on a server with MIT-SHM (the shared-memory present) and
// on one without (SDL's window surface).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_under_test.h"
#include "support/screen_frames.h"
#include "support/window_checks.h"
#include "support/x_display.h"
#include "support/xdotool.h"

namespace {

using namespace gui_test;

constexpr int kClientWidth = 494;
constexpr int kClientHeight = 368;

struct ProgramCase {
  const char* name;
  const char* executable;
  std::string initialCaption;  // UTF-8
  FireVariant variant;
  bool sharedMemory;
};

void PrintTo(const ProgramCase& program, std::ostream* out) { *out << program.name; }

std::vector<ProgramCase> ProgramCases() {
  return {
      {"Fire", FIRE_EXECUTABLE, "\xE7\x81\xAB\xE7\x84\xB0", FireVariant::Fire, true},  // 火焰
      {"Emberlux", EMBERLUX_EXECUTABLE, "Emberlux Press key to quit", FireVariant::Emberlux, true},
      {"FireWithoutMitShm", FIRE_EXECUTABLE, "\xE7\x81\xAB\xE7\x84\xB0", FireVariant::Fire, false},
      {"EmberluxWithoutMitShm", EMBERLUX_EXECUTABLE, "Emberlux Press key to quit", FireVariant::Emberlux, false},
  };
}

class ProgramWindow : public testing::TestWithParam<ProgramCase> {
 protected:
  static ProgramUnderTest::Options Options() {
    ProgramUnderTest::Options options;
    options.sharedMemory = GetParam().sharedMemory;
    return options;
  }
};

TEST_P(ProgramWindow, CaptionReadsItsStartCaptionUntilTheFirstFrameThenOnlyDigits) {
  ProgramUnderTest program({GetParam().executable}, Options());
  ASSERT_TRUE(program.FindWindow()) << "no window";
  const std::vector<std::string> captions = program.WaitForCaptions(2);
  ASSERT_GE(captions.size(), 2u);
  EXPECT_EQ(captions.front(), GetParam().initialCaption);
  for (std::size_t i = 1; i < captions.size(); ++i) {
    EXPECT_TRUE(IsFrameTime(captions[i])) << captions[i];
  }
  EXPECT_TRUE(program.process.IsRunning());
}

// The program seeds its fire with the local seconds since midnight at load,
// so the picture is one of the first frames of one of the seconds around
// the start: exactly, every pixel (the ones no frame writes stay black).
TEST_P(ProgramWindow, PictureIsOneOfItsFramesToTheBit) {
  ProgramUnderTest program({GetParam().executable}, Options());
  ASSERT_TRUE(program.FindWindow()) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const Rect client = program.display.Geometry(program.window);
  ASSERT_EQ(client.width, kClientWidth);
  ASSERT_EQ(client.height, kClientHeight);
  EXPECT_TRUE(ShowsOneOfItsFrames(program.display, program.window, GetParam().variant, program.launch,
                                  kProgramTimeout));
  EXPECT_TRUE(UnwrittenBorderIsBlack(program.display.Capture(program.window)));
}

// A move, an unmap and a map (what a window manager does to iconify and
// restore a window; the server forgets the window's contents meanwhile):
// afterwards the window shows the program's frames again, to the bit.
TEST_P(ProgramWindow, PictureIsOneOfItsFramesAfterAMoveAndAnUnmapAndMap) {
  ProgramUnderTest program({GetParam().executable}, Options());
  ASSERT_TRUE(program.FindWindow()) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const XdoTool xdotool(program.server.ProgramEnvironment());
  xdotool.Run({"windowmove", std::to_string(program.window), "40", "30"});
  xdotool.Run({"windowunmap", "--sync", std::to_string(program.window)});
  ASSERT_FALSE(program.display.IsOnScreen(program.window));
  xdotool.Run({"windowmap", "--sync", std::to_string(program.window)});
  ASSERT_TRUE(program.display.IsOnScreen(program.window));
  const Rect client = program.display.Geometry(program.window);
  EXPECT_EQ(client.x, 40);
  EXPECT_EQ(client.y, 30);
  EXPECT_TRUE(ShowsOneOfItsFrames(program.display, program.window, GetParam().variant, program.launch,
                                  kProgramTimeout));
  EXPECT_TRUE(UnwrittenBorderIsBlack(program.display.Capture(program.window)));
  EXPECT_TRUE(program.process.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWindow, testing::ValuesIn(ProgramCases()),
                         [](const testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.name); });

}  // namespace
