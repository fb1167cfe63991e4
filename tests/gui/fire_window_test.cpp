// The Fire program as a person meets it: its window under Xvfb, clicks,
// double-clicks and the close button (its caption and picture are in
// program_window_test.cpp, with Emberlux_'s).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/poll.h"
#include "support/process.h"
#include "support/program_under_test.h"
#include "support/window_checks.h"
#include "support/x_display.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"

namespace {

using namespace gui_test;

// Runs the real Fire executable under Xvfb and checks what an X client can see of it: window
// properties, geometry, changing pictures and the exit status. FireProgram starts the program and
// looks for its window; the tests then read through program.display, send input and watch
// program.process. A test has to check program.window before using it, and those that send input
// first wait for frames.
constexpr auto kTimeout = kProgramTimeout;
constexpr int kClientWidth = 494;
constexpr int kClientHeight = 368;

// One Xvfb and one running Fire, whose window has been found.
struct FireProgram : ProgramUnderTest {
  // A constructor cannot use ASSERT, so the result of FindWindow is dropped here and a failed
  // search shows only as a zero window, which each test checks first.
  explicit FireProgram(bool windowManager, const std::string& resources = {})
      : ProgramUnderTest({FIRE_EXECUTABLE}, {windowManager, resources}) {
    FindWindow();
  }
};

TEST(FireWindow, IsAFixedSizeCentredWindowOutsideTheTaskbar) {
  FireProgram program(false);
  ASSERT_NE(program.window, 0u) << "no window";
  // A fatal failure inside the helper only returns from the helper; the macro makes it end this
  // test too.
  ASSERT_NO_FATAL_FAILURE(ExpectFixedCentredClient(program.display, program.window, kClientWidth, kClientHeight));

  const auto state = program.display.AtomNames(program.window, "_NET_WM_STATE");
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), state.end());

  // Motif hints: functions move and close only; decorations border, title and menu.
  const auto motif = program.display.LongValues(program.window, "_MOTIF_WM_HINTS");
  // Guards the indexing below: the property is five longs, with the functions at index 1 and the
  // decorations at index 2.
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[1], 0x04 | 0x20);
  EXPECT_EQ(motif[2], 0x02 | 0x08 | 0x10);

  // Its own icon: one 32 x 32 image.
  const auto icon = program.display.LongValues(program.window, "_NET_WM_ICON");
  ASSERT_GE(icon.size(), 2u);
  EXPECT_EQ(icon[0], 32);
  EXPECT_EQ(icon[1], 32);
  // Width, height, then one value per pixel, 1026 in all; a second image would make it longer.
  EXPECT_EQ(icon.size(), 2u + 32u * 32u);
}

TEST(FireWindow, SingleClickLeavesItRunningAndAnimating) {
  FireProgram program(false);
  ASSERT_NE(program.window, 0u) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const Rect client = program.display.Geometry(program.window);
  XdoTool(program.server.ProgramEnvironment()).ClickAt(client.x + client.width / 2, client.y + client.height / 2);
  // Two changes of the picture after the click: the loop has handled the
  // click and gone on drawing.
  for (int i = 0; i < 2; ++i) {
    // Each round captures a new reference picture, so the second wait needs a further change, not
    // the one that ended the first.
    ASSERT_TRUE(program.WaitForChange(program.display.Capture(program.window)));
  }
  EXPECT_TRUE(program.process.IsRunning());
  EXPECT_TRUE(program.display.IsOnScreen(program.window));
}

class FireWindowSize : public testing::TestWithParam<DpiCase> {};

// 7410 x 5520 twips at the desktop's logical DPI.
TEST_P(FireWindowSize, FollowsTheDesktopDpi) {
  FireProgram program(false, GetParam().resources);
  ASSERT_NE(program.window, 0u) << "no window";
  const Rect client = program.display.Geometry(program.window);
  EXPECT_EQ(client.width, GetParam().width);
  EXPECT_EQ(client.height, GetParam().height);
}

// 1440 twips make an inch, so 7410 twips at 120 DPI are 617.5 pixels, rounded up to 618, and 5520
// are 460. The Dpi120 case puts another resource first, so the DPI must be found beyond the first
// line.
INSTANTIATE_TEST_SUITE_P(Fire, FireWindowSize,
                         testing::Values(DpiCase{"NoResource", "", 494, 368},
                                         DpiCase{"Dpi96", "Xft.dpi:\t96\n", 494, 368},
                                         DpiCase{"Dpi120", "Xft.antialias:\t1\nXft.dpi:\t120\n", 618, 460},
                                         DpiCase{"Dpi144", "Xft.dpi:\t144\n", 741, 552}),
                         [](const testing::TestParamInfo<DpiCase>& param) { return std::string(param.param.name); });

enum class Closing { DoubleClick, CloseButton };

struct ClosingCase {
  const char* name;
  Closing how;
  bool windowManager;
};

void PrintTo(const ClosingCase& closing, std::ostream* out) { *out << closing.name; }

class FireWindowClosing : public testing::TestWithParam<ClosingCase> {};

TEST_P(FireWindowClosing, EndsTheProgramWithStatusZero) {
  FireProgram program(GetParam().windowManager);
  ASSERT_NE(program.window, 0u) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  if (GetParam().how == Closing::DoubleClick) {
    const Rect client = program.display.Geometry(program.window);
    XdoTool(program.server.ProgramEnvironment())
        .DoubleClickAt(client.x + client.width / 3, client.y + client.height / 3);
  } else {
    program.display.SendDeleteWindow(program.window);
  }
  const auto status = program.process.WaitForExit(kTimeout);
  // An empty status means the deadline passed; stopping here keeps the next line from
  // dereferencing it and tells a hang from a bad exit code.
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

INSTANTIATE_TEST_SUITE_P(Fire, FireWindowClosing,
                         testing::Values(ClosingCase{"DoubleClick", Closing::DoubleClick, false},
                                         ClosingCase{"DoubleClickUnderWindowManager", Closing::DoubleClick, true},
                                         ClosingCase{"CloseButton", Closing::CloseButton, false},
                                         ClosingCase{"CloseButtonUnderWindowManager", Closing::CloseButton, true}),
                         [](const testing::TestParamInfo<ClosingCase>& param) { return std::string(param.param.name); });

}  // namespace
