// The pointer and keys on Wayland beyond a plain click: a release outside
// the window is no click, two clicks apart are no double-click, and the
// screen saver in a window ends on a key, a click or a pointer moved more
// than a few points, but not on a jitter.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/program_cases.h"
#include "support/screen_frames.h"
#include "support/wayland_program.h"

namespace {

using namespace gui_test;

// What a person does, as pointer steps and keys; `ends`: whether that ends
// the program.
enum class Gesture { PressInsideReleaseOutside, TwoClicksApart, Key, Click, MoveFar, Jitter };

struct GestureCase {
  const char* name;
  const char* program;  // "Fire", "Emberlux" or "FireSaver"
  Gesture gesture;
  bool ends;
};

void PrintTo(const GestureCase& c, std::ostream* out) { *out << c.name; }

ProgramCase ProgramNamed(const std::string& name) {
  for (const ProgramCase& program : ProgramCases()) {
    if (program.name == name) return program;
  }
  // fire-saver in a window of its own, the one way it runs on Wayland.
  return {"FireSaver", FIRE_SAVER_EXECUTABLE, "", FireVariant::Fire, Ending::DoubleClick, false};
}

class WaylandGesture : public NeedsSwayWithParam<GestureCase> {};

TEST_P(WaylandGesture, EndsTheProgramOnlyWhereItShould) {
  const GestureCase& c = GetParam();
  const ProgramCase program = ProgramNamed(c.program);
  WaylandProgram under(program, 1);
  ASSERT_TRUE(under.window) << "no window";
  ASSERT_TRUE(under.WaitForDrawing()) << "no frame";
  // sway maps the window at the layout's corner and floats it to the middle
  // after its first frame; a pointer over it then moves relative to it. The
  // tree says so first, the output once it is done.
  ASSERT_TRUE(WaitUntil([&] {
    under.window = under.session.WindowOfPid(under.process.Pid());
    return under.window && under.window->floating && under.window->content.x > 0;
  }, kProgramTimeout, 10ms)) << "the window does not float in the middle";
  if (!program.initialCaption.empty()) {
    ASSERT_TRUE(ShowsOneOfItsFrames([&] { return under.Capture(); }, program.variant, under.window->content.width,
                                    under.window->content.height, under.launch, kProgramTimeout));
  } else {
    // The saver's seed is its own: flames over a fiftieth of its picture at
    // least, which no frame or background of sway's could make.
    ASSERT_TRUE(WaitUntil([&] {
      const Image shot = under.Capture();
      const auto lit = std::count_if(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p != 0; });
      return !shot.Empty() && lit > static_cast<std::ptrdiff_t>(shot.pixels.size() / 50);
    }, kProgramTimeout, 10ms)) << "no flames in the window";
  }
  // sway may show the window in the middle a moment before its input follows
  // (a pointer entering then is told a place relative to the corner, then
  // moved): the program's next frames, each of which commits what the
  // compositor configured, see that through.
  for (int i = 0; i < 3; ++i) {
    const Image before = under.Capture();
    ASSERT_TRUE(WaitUntil([&] {
      const Image now = under.Capture();
      return !now.Empty() && now.pixels != before.pixels;
    }, kProgramTimeout, 10ms)) << "no frames after the first";
  }
  const Rect& content = under.window->content;
  const int x = under.InsideX();
  const int y = under.InsideY();
  SwaySession& sway = under.session;
  switch (c.gesture) {
    case Gesture::PressInsideReleaseOutside:
      ASSERT_TRUE(sway.MoveTo(x, y));
      ASSERT_TRUE(sway.Press());
      ASSERT_TRUE(sway.MoveTo(content.x + content.width + 20, y));
      ASSERT_TRUE(sway.Release());
      break;
    case Gesture::TwoClicksApart:
      // Well within the double-click time, 40 points apart.
      ASSERT_TRUE(sway.ClickAt(x, y));
      ASSERT_TRUE(sway.ClickAt(x + 40, y));
      break;
    case Gesture::Key:
      ASSERT_TRUE(sway.MoveTo(x, y));  // the keyboard follows the pointer's window
      ASSERT_TRUE(sway.Key("q"));
      break;
    case Gesture::Click:
      ASSERT_TRUE(sway.ClickAt(x, y));
      break;
    case Gesture::MoveFar:
    case Gesture::Jitter: {
      // The first position over the window is where motion is measured from.
      ASSERT_TRUE(sway.MoveTo(x, y));
      const int step = c.gesture == Gesture::MoveFar ? 30 : 3;
      ASSERT_TRUE(sway.MoveTo(x + step, y + step));
      ASSERT_TRUE(sway.MoveTo(x - step, y));
      break;
    }
  }
  if (c.ends) {
    const auto status = under.process.WaitForExit(kProgramTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->Succeeded()) << status->Describe();
    return;
  }
  // Two changes of the picture after the gesture: the loop has handled it
  // and gone on drawing.
  for (int i = 0; i < 2; ++i) {
    const Image before = under.Capture();
    ASSERT_TRUE(WaitUntil([&] {
      const Image now = under.Capture();
      return !now.Empty() && now.pixels != before.pixels;
    }, kProgramTimeout, 10ms)) << (under.process.IsRunning() ? "the picture stands still" : "it ended");
  }
  EXPECT_TRUE(under.process.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WaylandGesture,
    testing::Values(GestureCase{"EmberluxReleaseOutside", "Emberlux", Gesture::PressInsideReleaseOutside, false},
                    GestureCase{"EmberluxReleaseInside", "Emberlux", Gesture::Click, true},
                    GestureCase{"FireTwoClicksApart", "Fire", Gesture::TwoClicksApart, false},
                    GestureCase{"SaverKey", "FireSaver", Gesture::Key, true},
                    GestureCase{"SaverClick", "FireSaver", Gesture::Click, true},
                    GestureCase{"SaverPointerMovedFar", "FireSaver", Gesture::MoveFar, true},
                    GestureCase{"SaverPointerJitter", "FireSaver", Gesture::Jitter, false}),
    [](const testing::TestParamInfo<GestureCase>& param) { return std::string(param.param.name); });

}  // namespace
