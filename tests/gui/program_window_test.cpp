// What both programs show in their real windows under Xvfb, one table of
// cases: the caption before and after the first frame, and the picture,
// which must be one of the program's own frames to the bit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_cases.h"
#include "support/program_under_test.h"
#include "support/screen_frames.h"
#include "support/window_checks.h"
#include "support/x_display.h"

namespace {

using namespace gui_test;

constexpr int kClientWidth = 494;
constexpr int kClientHeight = 368;

class ProgramWindow : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramWindow, CaptionReadsItsStartCaptionUntilTheFirstFrameThenOnlyDigits) {
  ProgramUnderTest program({GetParam().executable});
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
  ProgramUnderTest program({GetParam().executable});
  ASSERT_TRUE(program.FindWindow()) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const Rect client = program.display.Geometry(program.window);
  ASSERT_EQ(client.width, kClientWidth);
  ASSERT_EQ(client.height, kClientHeight);
  EXPECT_TRUE(ShowsOneOfItsFrames(program.display, program.window, GetParam().variant, program.launch,
                                  kProgramTimeout));
  EXPECT_TRUE(UnwrittenBorderIsBlack(program.display.Capture(program.window)));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWindow, testing::ValuesIn(ProgramCases()),
                         [](const testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.name); });

}  // namespace
