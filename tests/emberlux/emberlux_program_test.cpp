// The Emberlux_ program as a person meets it: its window under Xvfb, keys
// that do nothing, the click that ends it, and the message box when GDI+
// cannot be started (its caption and picture are in
// tests/gui/program_window_test.cpp, with Fire's).

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/program_under_test.h"
#include "support/window_checks.h"
#include "support/x_display.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"

namespace {

using namespace gui_test;

constexpr auto kTimeout = kProgramTimeout;
constexpr int kClientWidth = 494;
constexpr int kClientHeight = 368;

// One Xvfb (with or without a window manager) and one running program.
struct Program : ProgramUnderTest {
  explicit Program(const char* executable, bool windowManager = false)
      : ProgramUnderTest({executable}, {windowManager, {}}) {}
};

TEST(EmberluxProgram, IsAFixedCentredWindowInTheTaskbarWithoutControlBoxOrIcon) {
  Program program(EMBERLUX_EXECUTABLE);
  ASSERT_TRUE(program.FindWindow()) << "no window";
  ASSERT_NO_FATAL_FAILURE(ExpectFixedCentredClient(program.display, program.window, kClientWidth, kClientHeight));

  const auto state = program.display.AtomNames(program.window, "_NET_WM_STATE");
  EXPECT_EQ(std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), state.end());

  // Motif hints: the frame may only be moved; a border and a title, no
  // menu, no minimize, maximize or close.
  const auto motif = program.display.LongValues(program.window, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[1], 0x04);
  EXPECT_EQ(motif[2], 0x02 | 0x08);

  EXPECT_TRUE(program.display.LongValues(program.window, "_NET_WM_ICON").empty()) << "the window has an icon";
}

TEST(EmberluxProgram, KeysLeaveItRunningAndAnimating) {
  Program program(EMBERLUX_EXECUTABLE);
  ASSERT_TRUE(program.FindWindow()) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const XdoTool xdotool(program.server.ProgramEnvironment());
  for (const char* key : {"q", "Escape", "Return", "space", "alt+F4"}) {
    xdotool.Key(program.window, key);
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(program.WaitForChange(program.display.Capture(program.window)));
  }
  EXPECT_TRUE(program.process.IsRunning());
  EXPECT_TRUE(program.display.IsOnScreen(program.window));
}

class EmberluxClick : public testing::TestWithParam<bool> {};

TEST_P(EmberluxClick, EndsTheProgramWithStatusZero) {
  Program program(EMBERLUX_EXECUTABLE, GetParam());
  ASSERT_TRUE(program.FindWindow()) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const Rect client = program.display.Geometry(program.window);
  XdoTool(program.server.ProgramEnvironment()).ClickAt(client.x + client.width / 2, client.y + client.height / 3);
  const auto status = program.process.WaitForExit(kTimeout);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

INSTANTIATE_TEST_SUITE_P(Emberlux, EmberluxClick, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "UnderWindowManager" : "WithoutWindowManager");
                         });

// A press inside and its release on the client area's last pixel along an
// edge, or on the first pixel beyond it: on the edge it is a click that
// ends the program, one pixel outside it is none and the program goes on.
struct ReleaseCase {
  const char* name;
  int dx;  // the release, from the client area's left or right edge
  int dy;
  bool fromRight;   // dx counted from the last column, else from column 0
  bool fromBottom;  // dy counted from the last row, else from row 0
  bool ends;
};

void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.name; }

class EmberluxRelease : public testing::TestWithParam<ReleaseCase> {};

TEST_P(EmberluxRelease, OnTheEdgeIsAClickOnePixelOutsideIsNone) {
  const ReleaseCase& c = GetParam();
  Program program(EMBERLUX_EXECUTABLE);
  ASSERT_TRUE(program.FindWindow()) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const Rect client = program.display.Geometry(program.window);
  const int x = (c.fromRight ? client.x + client.width - 1 : client.x) + c.dx;
  const int y = (c.fromBottom ? client.y + client.height - 1 : client.y) + c.dy;
  const XdoTool xdotool(program.server.ProgramEnvironment());
  xdotool.PressAt(client.x + client.width / 2, client.y + client.height / 2);
  xdotool.ReleaseAt(x, y);
  if (c.ends) {
    const auto status = program.process.WaitForExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << "a release at " << x << ", " << y << " did not end it";
    EXPECT_TRUE(status->Succeeded()) << status->Describe();
    return;
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(program.WaitForChange(program.display.Capture(program.window))) << "no more frames";
  }
  EXPECT_TRUE(program.process.IsRunning()) << "a release at " << x << ", " << y << " was a click";
}

INSTANTIATE_TEST_SUITE_P(Emberlux, EmberluxRelease,
                         testing::Values(ReleaseCase{"OnTheRightEdge", 0, 100, true, false, true},
                                         ReleaseCase{"RightOfIt", 1, 100, true, false, false},
                                         ReleaseCase{"OnTheBottomEdge", 100, 0, false, true, true},
                                         ReleaseCase{"BelowIt", 100, 1, false, true, false},
                                         ReleaseCase{"OnTheLeftEdge", 0, 100, false, false, true},
                                         ReleaseCase{"LeftOfIt", -1, 100, false, false, false},
                                         ReleaseCase{"OnTheTopEdge", 100, 0, false, false, true},
                                         ReleaseCase{"AboveIt", 100, -1, false, false, false}),
                         [](const testing::TestParamInfo<ReleaseCase>& param) { return std::string(param.param.name); });

// A press whose release the window may never be told of is forgotten once
// the window loses the focus: the release that follows over the window is
// no click, and the program goes on; a click then still ends it. The focus
// goes to a window of another client, made here.
TEST(EmberluxClick, PressIsForgottenWhenTheFocusGoesElsewhere) {
  Program program(EMBERLUX_EXECUTABLE, true);
  ASSERT_TRUE(program.FindWindow()) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const XDisplay other(program.server.Display());
  const WindowId elsewhere = other.MapPlainWindow(120, 80);
  ASSERT_TRUE(WaitUntil([&] { return other.IsOnScreen(elsewhere); }, kTimeout)) << "the other window is not shown";

  const Rect client = program.display.Geometry(program.window);
  const int cx = client.x + client.width / 2;
  const int cy = client.y + client.height / 3;
  const XdoTool xdotool(program.server.ProgramEnvironment());
  xdotool.PressAt(cx, cy);
  xdotool.Focus(elsewhere);
  xdotool.ReleaseAt(cx, cy);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(program.WaitForChange(program.display.Capture(program.window))) << "no more frames";
  }
  EXPECT_TRUE(program.process.IsRunning()) << "the release after the focus went elsewhere was a click";

  // Far enough from the first press not to be counted as its double-click.
  xdotool.ClickAt(cx + client.width / 4, cy + client.height / 4);
  const auto status = program.process.WaitForExit(kTimeout);
  ASSERT_TRUE(status.has_value()) << "a click no longer ends it";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

// A build of the program whose GDI+ cannot start: the box titled
// "Emberlux" is all that appears; once dismissed the program ends.
TEST(EmberluxStartupFailure, ShowsTheMessageBoxAndEndsWhenItIsDismissed) {
  Program program(EMBERLUX_FAILING_STARTUP_EXECUTABLE);
  const auto box = program.display.WaitForWindowTitled(std::regex("Emberlux"), kTimeout);
  ASSERT_TRUE(box.has_value()) << "no message box titled Emberlux";
  for (const WindowId window : program.display.AllWindows()) {
    if (program.display.Pid(window) == static_cast<std::uint32_t>(program.process.Pid())) {
      EXPECT_FALSE(program.display.IsOnScreen(window)) << "the fire window was shown";
    }
  }
  EXPECT_TRUE(program.process.IsRunning()) << "ended before the box was dismissed";
  XdoTool(program.server.ProgramEnvironment()).Key(*box, "Return");
  const auto status = program.process.WaitForExit(kTimeout);
  ASSERT_TRUE(status.has_value()) << "still running after the box was dismissed";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

}  // namespace
