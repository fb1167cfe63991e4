// Fire.scr under Wine as Windows and a person meet it: /s over the whole
// screen with Fire's frames at the screen's size and no pointer, the inputs
// that end it, /p inside a preview window of another program, the configure
// box, and every argument form.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/screen_frames.h"
#include "support/window_checks.h"
#include "support/x_display.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"
#include "windows_build.h"
#include "wine_session.h"
// After the support headers: Xlib defines Status as a macro.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace windows_test {
namespace {

using namespace gui_test;
using namespace std::chrono_literals;

constexpr auto kTimeout = std::chrono::seconds(30);
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// The preview host's client area.
constexpr int kPreviewWidth = 152;
constexpr int kPreviewHeight = 112;

std::filesystem::path PreviewHostPath() {
  return WindowsBuildDir() / "tests/windows/preview_host/preview_host.exe";
}

// Whether the window's WM_CLASS names `name` (instance or class).
bool WindowClassIs(const XDisplay& display, WindowId window, const std::string& name) {
  XClassHint hint{};
  if (XGetClassHint(display.Handle(), window, &hint) == 0) return false;
  const bool matches = (hint.res_name != nullptr && name == hint.res_name) ||
                       (hint.res_class != nullptr && name == hint.res_class);
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return matches;
}

// One Xvfb of 640 x 480 with a window manager (unless said otherwise), and
// Fire.scr or the preview host under Wine on it.
class WineSaver : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingExecutable(ScreenSaver()); !missing.empty()) GTEST_SKIP() << missing;
    if (const std::string unavailable = WineSession::Unavailable(); !unavailable.empty()) {
      GTEST_SKIP() << unavailable;
    }
    server_ = std::make_unique<XvfbServer>("640x480x24");
    // Without a window manager Wine waits about two seconds for a withdrawn
    // state whenever a window closes.
    if (WithWindowManager()) server_->StartWindowManager();
    display_ = std::make_unique<XDisplay>(server_->Display());
    session_ = std::make_unique<WineSession>(*server_);
    xdo_ = std::make_unique<XdoTool>(server_->ProgramEnvironment());
    // Where the pointer is when the saver starts.
    xdo_->MoveTo(kScreenWidth / 2, kScreenHeight / 2);
  }

  void TearDown() override {
    if (program_.Started()) program_.Stop(SIGTERM, 2000ms);
    session_.reset();
  }

  virtual bool WithWindowManager() const { return true; }

  void Start(const std::vector<std::string>& arguments) {
    launch_ = LaunchTimes::Starting();
    program_ = session_->StartWith(ExecutablePath(ScreenSaver()), arguments);
  }

  // A window titled exactly `title`, on screen.
  WindowId WaitForWindow(const std::string& title) {
    const auto found = display_->WaitForWindowTitled(std::regex("^" + title + "$"), kTimeout);
    launch_.WindowUp();
    return found.value_or(0);
  }

  // The full-screen window, with the fire drawn.
  WindowId WaitForFullScreenFire() {
    const auto found = display_->WaitForWindow(
        [&](WindowId window) {
          const Rect area = display_->Geometry(window);
          return display_->Caption(window) == "Fire" && area.width == kScreenWidth && display_->IsOnScreen(window);
        },
        kTimeout);
    launch_.WindowUp();
    return found.value_or(0);
  }

  void ExpectExit(int code) {
    const auto status = program_.WaitForExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->exited && status->code == code) << status->Describe();
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XDisplay> display_;
  std::unique_ptr<WineSession> session_;
  std::unique_ptr<XdoTool> xdo_;
  LaunchTimes launch_;
  Process program_;
};

// Without a window manager, which would keep the window's state itself:
// what Wine asks of the window system for the window is what it shows.
class WineSaverAlone : public WineSaver {
 protected:
  bool WithWindowManager() const override { return false; }
};

TEST_F(WineSaverAlone, FullScreenShowsFiresFramesAtTheScreensSizeWithoutThePointer) {
  Start({"/s"});
  const WindowId window = WaitForFullScreenFire();
  ASSERT_NE(window, 0u) << "no full-screen window";
  const Rect area = display_->Geometry(window);
  EXPECT_EQ(area.x, 0);
  EXPECT_EQ(area.y, 0);
  EXPECT_EQ(area.width, kScreenWidth);
  EXPECT_EQ(area.height, kScreenHeight);
  // Topmost, full screen and out of the taskbar, as Wine tells the window system.
  const auto state = display_->AtomNames(window, "_NET_WM_STATE");
  for (const char* wanted : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR"}) {
    EXPECT_NE(std::find(state.begin(), state.end(), wanted), state.end()) << wanted;
  }
  EXPECT_TRUE(ShowsOneOfItsFrames(*display_, window, FireVariant::Fire, launch_, kTimeout));
  EXPECT_TRUE(WaitUntil([&] { return display_->PointerIsHidden(); }, kTimeout)) << "the pointer shows";
}

enum class Input { Key, LeftClick, RightClick, Move };

struct InputCase {
  const char* name;
  Input input;
  int dx = 0;
  int dy = 0;
  bool ends = true;
};

void PrintTo(const InputCase& input, std::ostream* out) { *out << input.name; }

class WineSaverInput : public WineSaver, public testing::WithParamInterface<InputCase> {};

TEST_P(WineSaverInput, EndsItWithStatusZeroOrLeavesItRunning) {
  Start({"/s"});
  const WindowId window = WaitForFullScreenFire();
  ASSERT_NE(window, 0u) << "no full-screen window";
  ASSERT_TRUE(ShowsOneOfItsFrames(*display_, window, FireVariant::Fire, launch_, kTimeout));
  switch (GetParam().input) {
    case Input::Key: xdo_->Key(window, "space"); break;
    case Input::LeftClick: xdo_->Click(1); break;
    case Input::RightClick: xdo_->Click(3); break;
    case Input::Move: xdo_->MoveTo(kScreenWidth / 2 + GetParam().dx, kScreenHeight / 2 + GetParam().dy); break;
  }
  if (GetParam().ends) {
    ASSERT_NO_FATAL_FAILURE(ExpectExit(0));
  } else {
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(WaitForPictureChange(*display_, window, display_->Capture(window), kTimeout));
    }
    EXPECT_TRUE(program_.IsRunning());
  }
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WineSaverInput,
                         testing::Values(InputCase{"Key", Input::Key}, InputCase{"LeftClick", Input::LeftClick},
                                         InputCase{"RightClick", Input::RightClick},
                                         InputCase{"MoveOnePixel", Input::Move, 1, 0, false},
                                         InputCase{"MoveOnePixelBack", Input::Move, -1, -1, false},
                                         InputCase{"MoveFar", Input::Move, 40, 25, true}),
                         [](const testing::TestParamInfo<InputCase>& param) { return std::string(param.param.name); });

// The preview: a child window over the host's whole client area, whichever
// way the handle is given; input over it changes nothing; destroying the
// host ends it, with status 0. The host checks the child through the system
// (preview_host.cpp): under Wine a child window of another process shows
// nothing of its drawing, so the host's picture stays its own.
class WineSaverPreview : public WineSaver, public testing::WithParamInterface<const char*> {};

TEST_P(WineSaverPreview, FillsTheHostsClientAreaAndEndsWithIt) {
  if (!std::filesystem::exists(PreviewHostPath())) GTEST_SKIP() << PreviewHostPath() << " has not been built";
  launch_ = LaunchTimes::Starting();
  program_ = session_->StartWith(PreviewHostPath(), {WindowsPath(ExecutablePath(ScreenSaver())), GetParam()});
  const WindowId host = WaitForWindow("Preview host");
  ASSERT_NE(host, 0u) << "no preview host window";
  const Rect client = display_->Geometry(host);
  EXPECT_EQ(client.width, kPreviewWidth);
  EXPECT_EQ(client.height, kPreviewHeight);
  // Once the child is right the host grows to 200 x 150 and checks that the
  // child follows.
  EXPECT_TRUE(WaitUntil([&] { return display_->Geometry(host).width == 200; }, kTimeout)) << "the host did not grow";
  // The saver has started: its own windows appear (Wine's "Default IME").
  ASSERT_TRUE(display_->WaitForWindow(
      [&](WindowId window) {
        return display_->Caption(window) == "Default IME" && WindowClassIs(*display_, window, "fire.scr");
      },
      kTimeout))
      << "the saver did not start";
  const Rect grown = display_->Geometry(host);
  xdo_->MoveTo(grown.x + 10, grown.y + 10);
  xdo_->MoveTo(grown.x + 150, grown.y + 110);
  xdo_->Click(1);
  // Two seconds of input and ticks; the host then closes.
  std::this_thread::sleep_for(2s);
  ASSERT_TRUE(program_.IsRunning());
  // The host exits with the saver's status once the saver has ended, unless
  // its checks of the child failed (90: no child; 91: not visible or not
  // the host's size; 92: it did not follow the host's new size; 99: still
  // running 5 s after the host went).
  display_->SendDeleteWindow(host);
  ASSERT_NO_FATAL_FAILURE(ExpectExit(0));
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WineSaverPreview, testing::Values("space", "colon", "dash"),
                         [](const testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

// The configure box owned by another program's window (/c:HWND, /c HWND):
// the box is that window's, as the window system sees it.
class WineSaverOwnedBox : public WineSaver, public testing::WithParamInterface<const char*> {};

TEST_P(WineSaverOwnedBox, IsOwnedByTheGivenWindow) {
  if (!std::filesystem::exists(PreviewHostPath())) GTEST_SKIP() << PreviewHostPath() << " has not been built";
  program_ = session_->StartWith(PreviewHostPath(), {WindowsPath(ExecutablePath(ScreenSaver())), GetParam()});
  const WindowId host = WaitForWindow("Preview host");
  ASSERT_NE(host, 0u) << "no host window";
  const WindowId box = WaitForWindow("Fire");
  ASSERT_NE(box, 0u) << "no box";
  Window owner = 0;
  ASSERT_NE(XGetTransientForHint(display_->Handle(), box, &owner), 0) << "the box has no owner";
  EXPECT_EQ(owner, host);
  xdo_->Key(box, "Return");
  // The host exits with the saver's status once it is closed.
  ASSERT_TRUE(WaitUntil([&] { return !display_->IsOnScreen(box); }, kTimeout)) << "the box stays";
  display_->SendDeleteWindow(host);
  ASSERT_NO_FATAL_FAILURE(ExpectExit(0));
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WineSaverOwnedBox, testing::Values("configure-colon", "configure-space"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param) == "configure-colon" ? "Colon" : "Space";
                         });

enum class Outcome { FullScreen, ConfigureBox, ErrorBox, ExitsAtOnce };

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  Outcome outcome;
};

void PrintTo(const ArgumentCase& argument, std::ostream* out) { *out << argument.name; }

class WineSaverArguments : public WineSaver, public testing::WithParamInterface<ArgumentCase> {};

TEST_P(WineSaverArguments, DoWhatTheScreenSaverConventionsSay) {
  Start(GetParam().arguments);
  switch (GetParam().outcome) {
    case Outcome::FullScreen: {
      const WindowId window = WaitForFullScreenFire();
      ASSERT_NE(window, 0u) << "no full-screen window";
      ASSERT_TRUE(WaitForPictureChange(*display_, window, display_->Capture(window), kTimeout));
      xdo_->Key(window, "Escape");
      ASSERT_NO_FATAL_FAILURE(ExpectExit(0));
      break;
    }
    case Outcome::ConfigureBox:
    case Outcome::ErrorBox: {
      // A small box titled with the saver's name; its OK button ends it.
      const WindowId box = WaitForWindow("Fire");
      ASSERT_NE(box, 0u) << "no box";
      const Rect area = display_->Geometry(box);
      EXPECT_LT(area.width, kScreenWidth);
      EXPECT_LT(area.height, kScreenHeight);
      EXPECT_TRUE(program_.IsRunning()) << "the box does not wait";
      xdo_->Key(box, "Return");
      ASSERT_NO_FATAL_FAILURE(ExpectExit(GetParam().outcome == Outcome::ConfigureBox ? 0 : 2));
      break;
    }
    case Outcome::ExitsAtOnce:
      ASSERT_NO_FATAL_FAILURE(ExpectExit(0));
      EXPECT_TRUE(display_->WaitForWindowTitled(std::regex("^Fire$"), 0ms) == std::nullopt);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    UnderWine, WineSaverArguments,
    testing::Values(ArgumentCase{"SlashS", {"/s"}, Outcome::FullScreen},
                    ArgumentCase{"DashCapitalS", {"-S"}, Outcome::FullScreen},
                    ArgumentCase{"SlashC", {"/c"}, Outcome::ConfigureBox},
                    ArgumentCase{"DashCapitalC", {"-C"}, Outcome::ConfigureBox},
                    ArgumentCase{"None", {}, Outcome::ConfigureBox},
                    ArgumentCase{"SlashA", {"/a"}, Outcome::ExitsAtOnce},
                    ArgumentCase{"CapitalAWithHandle", {"/A", "1234"}, Outcome::ExitsAtOnce},
                    ArgumentCase{"Unknown", {"/x"}, Outcome::ErrorBox},
                    // Handles that do not fit the 32 bits of an HWND, nor
                    // wrap round to one: 2^32, 2^33 + 1 (1 modulo 2^32),
                    // 2^64 - 1, 2^64 + 1 and beyond, after a space or a colon.
                    ArgumentCase{"PreviewHandle2To32", {"/p", "4294967296"}, Outcome::ErrorBox},
                    ArgumentCase{"PreviewHandle2To33Plus1", {"/p", "8589934593"}, Outcome::ErrorBox},
                    ArgumentCase{"PreviewHandleHex2To32Plus1", {"/p:0x100000001"}, Outcome::ErrorBox},
                    ArgumentCase{"PreviewHandle2To64Minus1", {"/p", "18446744073709551615"}, Outcome::ErrorBox},
                    ArgumentCase{"PreviewHandle2To64Plus1", {"/p:18446744073709551617"}, Outcome::ErrorBox},
                    ArgumentCase{"ConfigureHandle20Nines", {"/c:99999999999999999999"}, Outcome::ErrorBox},
                    ArgumentCase{"ConfigureHandleHex2To64Plus1", {"/c", "0x10000000000000001"}, Outcome::ErrorBox}),
    [](const testing::TestParamInfo<ArgumentCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace windows_test
