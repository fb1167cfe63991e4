// fire-saver --fullscreen on Wayland at output scales 1, 2 and sway's 1.5:
// a window the compositor makes full screen, whose buffers are the output's
// own pixels (1024 x 768), the fire across all of it, no pointer image over
// it, and a key ends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/program_cases.h"
#include "support/screen_frames.h"
#include "support/wayland_program.h"
#include "support/window_checks.h"

namespace {

using namespace gui_test;

constexpr int kOutputWidth = 1024;
constexpr int kOutputHeight = 768;

struct FullScreenCase {
  double scale;
  const char* name;
};

void PrintTo(const FullScreenCase& c, std::ostream* out) { *out << "scale " << c.scale; }

class WaylandFullScreenSaver : public NeedsSwayWithParam<FullScreenCase> {};

// Whether some pixel of the rows from `top` down, between columns `left`
// and `right`, is lit.
bool LitIn(const Image& image, int left, int right, int top) {
  for (int y = top; y < image.height; ++y) {
    for (int x = left; x < right; ++x) {
      if (image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                       static_cast<std::size_t>(x)] != 0) {
        return true;
      }
    }
  }
  return false;
}

TEST_P(WaylandFullScreenSaver, FillsTheOutputInItsPixelsHidesThePointerAndEndsOnAKey) {
  const ProgramCase saver{"FireSaver", FIRE_SAVER_EXECUTABLE, "", FireVariant::Fire, Ending::DoubleClick, false};
  LoggedProgram logged(saver, GetParam().scale, {"--fullscreen"});
  WaylandProgram& program = logged.under;
  ASSERT_TRUE(program.window) << "no window";
  const Rect layout = program.session.Layout();
  // The fire's flames near both sides of the screen's bottom.
  const auto spans = [&] {
    const Image shot = program.session.Capture(layout);
    if (shot.Empty()) return false;
    const int bottom = shot.height - shot.height / 10;
    return LitIn(shot, 0, shot.width / 4, bottom) && LitIn(shot, shot.width * 3 / 4, shot.width, bottom);
  };
  EXPECT_TRUE(WaitUntil(spans, kProgramTimeout, 20ms)) << "no fire across the bottom";
  ASSERT_TRUE(program.session.MoveTo(layout.width / 2, layout.height / 2));
  std::string log;
  const std::regex hidden("wl_pointer@[0-9]+\\.set_cursor\\([0-9]+, nil, 0, 0\\)");
  EXPECT_TRUE(WaitUntil([&] { return std::regex_search(log = logged.Log(), hidden); }, kProgramTimeout, 20ms))
      << "the pointer's image was not hidden";
  EXPECT_NE(log.find("xdg_toplevel@"), std::string::npos);
  EXPECT_TRUE(std::regex_search(log, std::regex("xdg_toplevel@[0-9]+\\.set_fullscreen\\(")));
  const std::vector<std::string> buffers = WindowBufferSizes(log);
  for (const std::string& size : buffers) {
    EXPECT_EQ(size, std::to_string(kOutputWidth) + "x" + std::to_string(kOutputHeight));
  }
  EXPECT_GE(buffers.size(), 1u);
  ASSERT_TRUE(program.session.Key("q"));
  const auto status = program.process.WaitForExit(kProgramTimeout);
  ASSERT_TRUE(status.has_value()) << "still running after a key";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

// The saver in a window of its own puts only the rows its fire reaches, a
// band whose top moves from frame to frame; above it the window shows its
// black background. Screenshots some hundred milliseconds apart are each, to
// the bit, one of the whole field's frames, and they move on: more different
// pictures come than the window has buffers. (The sanitizers' build makes the
// frames it compares with many times slower: fewer screenshots there.)
class WaylandSaverBand : public NeedsSway {};

TEST_F(WaylandSaverBand, EachScreenshotIsOneOfTheWholeFieldsFrames) {
#if defined(FIRE_SANITIZE_BUILD)
  constexpr int kShots = 3;
#else
  constexpr int kShots = 8;
#endif
  const ProgramCase saver{"FireSaver", FIRE_SAVER_EXECUTABLE, "", FireVariant::Fire, Ending::DoubleClick, false};
  WaylandProgram program(saver, 1);
  ASSERT_TRUE(program.window) << "no window";
  // Where the window is now: sway moves a new floating window to the middle
  // after it first shows it.
  const auto capture = [&] {
    program.window = program.session.WindowOfPid(program.process.Pid());
    return program.window ? program.Capture() : Image{};
  };
  for (int shot = 0; shot < kShots; ++shot) {
    EXPECT_TRUE(ShowsOneOfItsFrames(capture, FireVariant::Fire, program.window->content.width,
                                    program.window->content.height, program.launch, kProgramTimeout))
        << "screenshot " << shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(WaitForDifferentPictures(capture, 4, kProgramTimeout)) << "the picture stopped changing";
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandFullScreenSaver,
                         testing::Values(FullScreenCase{1, "Scale1"}, FullScreenCase{2, "Scale2"},
                                         FullScreenCase{1.5, "Scale1_5"}),
                         [](const testing::TestParamInfo<FullScreenCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
