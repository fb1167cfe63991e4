// fire-saver under Xvfb as xscreensaver and a person meet it: drawing in a
// window named by XSCREENSAVER_WINDOW or --window-id, on the root window, in
// a window of its own or over the whole screen; each picture one of Fire's
// frames at that size, to the bit; a host window that is resized or goes
// away; SIGTERM; and the inputs that end it.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/screen_frames.h"
#include "support/window_checks.h"
#include "support/x_display.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"
// After the support headers: Xlib defines Status as a macro.
#include <X11/Xlib.h>

namespace {

using namespace gui_test;

constexpr auto kTimeout = std::chrono::seconds(20);
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

std::string Hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// A window of the test's own, standing for xscreensaver's.
class HostWindow {
 public:
  HostWindow(const XDisplay& display, int width, int height) : display_(display.Handle()) {
    id_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 30, 20, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 0, 0, 0x00336699);
    XMapWindow(display_, id_);
    XSync(display_, False);
    WaitUntil([&] { return display.IsOnScreen(id_); }, kTimeout);
  }
  ~HostWindow() { Destroy(); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  WindowId Id() const { return id_; }
  void Resize(int width, int height) const {
    XResizeWindow(display_, id_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
  }
  void Destroy() {
    if (id_ != 0) {
      XDestroyWindow(display_, id_);
      XSync(display_, False);
      id_ = 0;
    }
  }

 private:
  _XDisplay* display_;
  WindowId id_ = 0;
};

// One Xvfb of 640 x 480 and fire-saver on it.
class SaverTest : public testing::Test {
 protected:
  // Starts fire-saver with `arguments` and XSCREENSAVER_WINDOW as given
  // (empty: unset for the saver).
  void Start(const std::vector<std::string>& arguments, const std::string& saverWindow = {}) {
    std::vector<std::string> command{FIRE_SAVER_EXECUTABLE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Environment environment = server_.ProgramEnvironment();
    environment.emplace_back("XSCREENSAVER_WINDOW", saverWindow);
    launch_ = LaunchTimes::Starting();
    saver_ = Process::Spawn(command, environment);
  }

  // The saver's own window, once on screen.
  WindowId OwnWindow() {
    const auto found = display_.WaitForWindowOfPid(saver_.Pid(), kTimeout);
    launch_.WindowUp();
    return found.value_or(0);
  }

  // SIGTERM, as xscreensaver stops a display program: exit 0 within a
  // second, leaving none of the shared memory it drew through.
  void ExpectSigtermEndsItAtOnce() {
    ASSERT_TRUE(saver_.IsRunning()) << "it ended before it was asked to";
    const pid_t pid = saver_.Pid();
    ASSERT_TRUE(WaitUntil([&] { return SharedMemoryMadeBy(pid) > 0; }, kTimeout))
        << "the test cannot see its shared memory";
    kill(pid, SIGTERM);
    const auto status = saver_.WaitForExit(std::chrono::seconds(1));
    ASSERT_TRUE(status.has_value()) << "still running a second after SIGTERM";
    EXPECT_TRUE(status->Succeeded()) << status->Describe();
    EXPECT_EQ(SharedMemoryMadeBy(pid), 0) << "shared memory segments left behind";
  }

  // The System V shared memory segments that process `pid` made and that
  // still exist (/proc/sysvipc/shm: key shmid perms size cpid ...).
  static int SharedMemoryMadeBy(pid_t pid) {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the heading
    int count = 0;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      long key = 0, id = 0, perms = 0, cpid = 0;
      unsigned long size = 0;
      if (fields >> key >> id >> perms >> size >> cpid && cpid == pid) ++count;
    }
    return count;
  }

  void TearDown() override {
    if (saver_.Started()) saver_.Stop(SIGKILL, std::chrono::milliseconds(0));
  }

  XvfbServer server_{"640x480x24"};
  XDisplay display_{server_.Display()};
  LaunchTimes launch_;
  Process saver_;
};

struct HostCase {
  const char* name;
  bool hexadecimal;
  bool byOption;  // --window-id, else XSCREENSAVER_WINDOW
};

class SaverInAHostWindow : public SaverTest, public testing::WithParamInterface<HostCase> {};

TEST_P(SaverInAHostWindow, FillsItWithFiresFramesAtItsSize) {
  HostWindow host(display_, 360, 250);
  const std::string id = GetParam().hexadecimal ? Hex(host.Id()) : std::to_string(host.Id());
  if (GetParam().byOption) {
    // An explicit id wins over the window xscreensaver names.
    HostWindow other(display_, 100, 100);
    Start({"--window-id", id}, Hex(other.Id()));
    EXPECT_TRUE(ShowsOneOfItsFramesSeededSince(display_, host.Id(), FireVariant::Fire, launch_, kTimeout));
    // The other window keeps its own background.
    const Image untouched = display_.Capture(other.Id());
    ASSERT_FALSE(untouched.Empty());
    EXPECT_EQ(untouched.At(50, 50), 0x336699u);
  } else {
    Start({"--root"}, id);
    EXPECT_TRUE(ShowsOneOfItsFramesSeededSince(display_, host.Id(), FireVariant::Fire, launch_, kTimeout));
  }
  ASSERT_NO_FATAL_FAILURE(ExpectSigtermEndsItAtOnce());
  // The window is the host's: still there, still mapped.
  EXPECT_TRUE(display_.IsOnScreen(host.Id()));
}

INSTANTIATE_TEST_SUITE_P(Saver, SaverInAHostWindow,
                         testing::Values(HostCase{"XScreenSaverWindowDecimal", false, false},
                                         HostCase{"XScreenSaverWindowHex", true, false},
                                         HostCase{"WindowIdDecimal", false, true},
                                         HostCase{"WindowIdHex", true, true}),
                         [](const testing::TestParamInfo<HostCase>& param) { return std::string(param.param.name); });

// Resizing the host starts the fire again over a field of the new size,
// seeded as at the start: both sides, the height alone, the width alone.
TEST_F(SaverTest, ResizedHostWindowStartsAFreshFireAtTheNewSize) {
  HostWindow host(display_, 300, 200);
  Start({}, Hex(host.Id()));
  ASSERT_TRUE(ShowsOneOfItsFramesSeededSince(display_, host.Id(), FireVariant::Fire, launch_, kTimeout));
  for (const auto& size : {std::pair{420, 310}, std::pair{420, 150}, std::pair{200, 150}}) {
    const int width = size.first;
    const int height = size.second;
    const LaunchTimes resized = LaunchTimes::Starting();
    host.Resize(width, height);
    ASSERT_TRUE(WaitUntil([&] {
      const Rect now = display_.Geometry(host.Id());
      return now.width == width && now.height == height;
    }, kTimeout));
    EXPECT_TRUE(ShowsOneOfItsFramesSeededSince(display_, host.Id(), FireVariant::Fire, resized, kTimeout))
        << width << " x " << height;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectSigtermEndsItAtOnce());
}

TEST_F(SaverTest, HostWindowThatGoesAwayEndsItWithStatusZero) {
  HostWindow host(display_, 300, 200);
  Start({}, std::to_string(host.Id()));
  ASSERT_TRUE(ShowsOneOfItsFramesSeededSince(display_, host.Id(), FireVariant::Fire, launch_, kTimeout));
  host.Destroy();
  const auto status = saver_.WaitForExit(kTimeout);
  ASSERT_TRUE(status.has_value()) << "still running after its window went away";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

TEST_F(SaverTest, AWindowThatDoesNotExistIsRefused) {
  Start({"--window-id", "0x7ffff0"});
  const auto status = saver_.WaitForExit(kTimeout);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 1) << status->Describe();
}

TEST_F(SaverTest, RootDrawsFiresFramesAtTheScreensSize) {
  Start({"--root"});
  const WindowId root = DefaultRootWindow(display_.Handle());
  EXPECT_TRUE(ShowsOneOfItsFramesSeededSince(display_, root, FireVariant::Fire, launch_, kTimeout));
  ASSERT_NO_FATAL_FAILURE(ExpectSigtermEndsItAtOnce());
}

class SaverFullScreen : public SaverTest, public testing::WithParamInterface<bool> {};

// With or without a window manager: the whole screen, above other windows.
TEST_P(SaverFullScreen, CoversTheScreenWithFiresFramesAndHidesThePointer) {
  if (GetParam()) server_.StartWindowManager();
  XdoTool(server_.ProgramEnvironment()).MoveTo(200, 150);
  ASSERT_FALSE(display_.PointerIsHidden()) << "the test cannot see the pointer";
  Start({"--fullscreen"});
  const WindowId window = OwnWindow();
  ASSERT_NE(window, 0u) << "no window";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Rect client = display_.Geometry(window);
        return client.x == 0 && client.y == 0 && client.width == kScreenWidth && client.height == kScreenHeight;
      },
      kTimeout))
      << "the window is " << display_.Geometry(window).width << " x " << display_.Geometry(window).height << " at "
      << display_.Geometry(window).x << ", " << display_.Geometry(window).y;
  if (!GetParam()) {
    // What it asked for: to stay above other windows. (A window manager
    // keeps this property itself; evilwm does not do "above".)
    const auto state = display_.AtomNames(window, "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), state.end());
  }
  EXPECT_TRUE(ShowsOneOfItsFrames(display_, window, FireVariant::Fire, launch_, kTimeout));
  EXPECT_TRUE(WaitUntil([&] { return display_.PointerIsHidden(); }, kTimeout)) << "the pointer shows";
  ASSERT_NO_FATAL_FAILURE(ExpectSigtermEndsItAtOnce());
}

INSTANTIATE_TEST_SUITE_P(Saver, SaverFullScreen, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "UnderAWindowManager" : "WithoutAWindowManager");
                         });

TEST_F(SaverTest, OwnWindowIsFiresSizeCentredAndShowsThePointer) {
  XdoTool(server_.ProgramEnvironment()).MoveTo(kScreenWidth / 2, kScreenHeight / 2);
  Start({});
  const WindowId window = OwnWindow();
  ASSERT_NE(window, 0u) << "no window";
  ASSERT_NO_FATAL_FAILURE(ExpectFixedCentredClient(display_, window, 494, 368));
  EXPECT_TRUE(ShowsOneOfItsFrames(display_, window, FireVariant::Fire, launch_, kTimeout));
  EXPECT_FALSE(display_.PointerIsHidden());
  ASSERT_NO_FATAL_FAILURE(ExpectSigtermEndsItAtOnce());
}

enum class Input { Key, LeftClick, RightClick, MiddleClick, Wheel, Move };

struct InputCase {
  const char* name;
  std::vector<std::string> arguments;  // {} or {"--fullscreen"}
  Input input;
  int dx = 0;  // Move: from where the pointer was at the start
  int dy = 0;
  bool ends = true;
};

void PrintTo(const InputCase& input, std::ostream* out) { *out << input.name; }

class SaverInput : public SaverTest, public testing::WithParamInterface<InputCase> {};

// The pointer starts in the middle of the screen, over the window either way.
TEST_P(SaverInput, EndsItWithStatusZeroOrLeavesItRunning) {
  const InputCase& input = GetParam();
  const int x = kScreenWidth / 2;
  const int y = kScreenHeight / 2;
  XdoTool xdo(server_.ProgramEnvironment());
  xdo.MoveTo(x, y);
  Start(input.arguments);
  const WindowId window = OwnWindow();
  ASSERT_NE(window, 0u) << "no window";
  ASSERT_TRUE(ShowsOneOfItsFrames(display_, window, FireVariant::Fire, launch_, kTimeout));
  switch (input.input) {
    case Input::Key: xdo.Key(window, "space"); break;
    case Input::LeftClick: xdo.Click(1); break;
    case Input::MiddleClick: xdo.Click(2); break;
    case Input::RightClick: xdo.Click(3); break;
    case Input::Wheel: xdo.Click(5); break;
    case Input::Move: xdo.MoveTo(x + input.dx, y + input.dy); break;
  }
  if (input.ends) {
    const auto status = saver_.WaitForExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->Succeeded()) << status->Describe();
  } else {
    // Two changes of the picture after the input: it was handled and the
    // fire goes on.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(WaitForPictureChange(display_, window, display_.Capture(window), kTimeout));
    ASSERT_NO_FATAL_FAILURE(ExpectSigtermEndsItAtOnce());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Saver, SaverInput,
    testing::Values(InputCase{"Key", {}, Input::Key}, InputCase{"LeftClick", {}, Input::LeftClick},
                    InputCase{"MiddleClick", {}, Input::MiddleClick}, InputCase{"RightClick", {}, Input::RightClick},
                    InputCase{"Wheel", {}, Input::Wheel},
                    InputCase{"MoveOnePixel", {}, Input::Move, 1, 0, false},
                    InputCase{"MoveOnePixelUp", {}, Input::Move, 0, -1, false},
                    InputCase{"MoveTenPixelsDiagonally", {}, Input::Move, 10, -10, false},
                    InputCase{"MoveElevenPixels", {}, Input::Move, 11, 0, true},
                    InputCase{"MoveElevenPixelsUp", {}, Input::Move, 0, -11, true},
                    InputCase{"MoveFar", {}, Input::Move, 120, 80, true},
                    InputCase{"FullScreenKey", {"--fullscreen"}, Input::Key},
                    InputCase{"FullScreenClick", {"--fullscreen"}, Input::LeftClick},
                    InputCase{"FullScreenMoveOnePixel", {"--fullscreen"}, Input::Move, -1, 1, false},
                    InputCase{"FullScreenMoveFar", {"--fullscreen"}, Input::Move, -200, 30, true}),
    [](const testing::TestParamInfo<InputCase>& param) { return std::string(param.param.name); });

// In another program's window that program decides when the saver ends
// (xscreensaver, its preview): input over it changes nothing.
TEST_F(SaverTest, InAHostWindowInputDoesNotEndIt) {
  HostWindow host(display_, 400, 300);
  XdoTool xdo(server_.ProgramEnvironment());
  xdo.MoveTo(100, 100);
  Start({}, Hex(host.Id()));
  ASSERT_TRUE(ShowsOneOfItsFramesSeededSince(display_, host.Id(), FireVariant::Fire, launch_, kTimeout));
  xdo.MoveTo(300, 250);
  xdo.Click(1);
  xdo.Key(host.Id(), "space");
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(WaitForPictureChange(display_, host.Id(), display_.Capture(host.Id()), kTimeout));
  }
  ASSERT_NO_FATAL_FAILURE(ExpectSigtermEndsItAtOnce());
}

}  // namespace
