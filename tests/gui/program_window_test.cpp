// What both programs show in their real windows under Xvfb, one table of
// cases: the caption before and after the first frame, and the picture,
// which must be one of the program's own frames to the bit, also after the
// window was moved, unmapped and mapped again (as on iconify and restore).
// Each program runs on a server with MIT-SHM (the shared-memory present) and
// on one without (SDL's window surface).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_cases.h"
#include "support/program_under_test.h"
#include "support/screen_frames.h"
#include "support/window_checks.h"
#include "support/x_display.h"
#include "support/xdotool.h"

namespace {

using namespace gui_test;

constexpr int kClientWidth = 494;
constexpr int kClientHeight = 368;

// Each program with the shared-memory present, and with the server's MIT-SHM
// hidden, so that it falls back to SDL's window surface.
std::vector<ProgramCase> SharedMemoryCases() {
  std::vector<ProgramCase> cases = ProgramCases();
  for (ProgramCase program : ProgramCases()) {
    program.name = program.variant == FireVariant::Fire ? "FireWithoutMitShm" : "EmberluxWithoutMitShm";
    program.sharedMemory = false;
    cases.push_back(program);
  }
  return cases;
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

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWindow, testing::ValuesIn(SharedMemoryCases()),
                         [](const testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.name); });

// At the desktop's DPI (Xft.dpi) the 7410 x 5520 twips are more pixels; with
// no window manager to move it, the window is where the program put it,
// centred, and the picture is one of its frames at that size.
class ProgramWindowAtDpi : public testing::TestWithParam<std::tuple<ProgramCase, DpiCase>> {};

TEST_P(ProgramWindowAtDpi, IsCentredAtItsSizeAndShowsOneOfItsFramesThere) {
  const auto& [program, dpi] = GetParam();
  ProgramUnderTest under({program.executable}, {false, dpi.resources});
  ASSERT_TRUE(under.FindWindow()) << "no window";
  ASSERT_TRUE(under.WaitForFrames());
  ASSERT_NO_FATAL_FAILURE(ExpectFixedCentredClient(under.display, under.window, dpi.width, dpi.height));
  EXPECT_TRUE(ShowsOneOfItsFrames(under.display, under.window, program.variant, under.launch, kProgramTimeout));
  EXPECT_TRUE(UnwrittenBorderIsBlack(under.display.Capture(under.window)));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWindowAtDpi,
                         testing::Combine(testing::ValuesIn(ProgramCases()),
                                          testing::Values(DpiCase{"Dpi120", "Xft.dpi:\t120\n", 618, 460},
                                                          DpiCase{"Dpi144", "Xft.dpi:\t144\n", 741, 552})),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
                         });

}  // namespace
