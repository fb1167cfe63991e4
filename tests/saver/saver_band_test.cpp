// fire-saver puts only the rows from the top of the heat down: on a tall
// screen and in a tall window, what the screen shows is, frame after frame
// and to the bit, the whole field's frame (black above the fire, where
// nothing is put), also after part of the window was covered and uncovered,
// which shows the background there until the saver draws again.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/screen_frames.h"
#include "support/x_display.h"
#include "support/xvfb_server.h"
// After the support headers: Xlib defines Status as a macro.
#include <X11/Xlib.h>

namespace {

using namespace gui_test;

constexpr auto kTimeout = std::chrono::seconds(20);
// Taller than the fire reaches by far, so that most rows are never put.
// Screenshots taken this far apart cover a few hundred frames in all,
// through the bursts of sparks the random source brings. The sanitizers'
// build computes the frames it compares with many times slower: a smaller
// tall screen and fewer screenshots there.
#if defined(FIRE_SANITIZE_BUILD)
constexpr int kScreenWidth = 160;
constexpr int kScreenHeight = 720;
constexpr int kShots = 3;
#else
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 1400;
constexpr int kShots = 8;
#endif
constexpr auto kBetweenShots = std::chrono::milliseconds(400);
// Once one frame has been seen, a picture that is not the next ones' is
// wrong rather than late.
constexpr auto kLaterShotTimeout = std::chrono::seconds(4);

std::string Hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

class SaverBandTest : public testing::Test {
 protected:
  void Start(const std::vector<std::string>& arguments, const std::string& saverWindow = {}) {
    std::vector<std::string> command{FIRE_SAVER_EXECUTABLE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Environment environment = server_.ProgramEnvironment();
    environment.emplace_back("XSCREENSAVER_WINDOW", saverWindow);
    launch_ = LaunchTimes::Starting();
    saver_ = Process::Spawn(command, environment);
  }

  // Several screenshots, some hundred milliseconds apart: each one of the
  // whole field's frames.
  void ExpectWholeFramesOver(WindowId window) {
    for (int shot = 0; shot < kShots; ++shot) {
      EXPECT_TRUE(ShowsOneOfItsFramesSeededSince(display_, window, FireVariant::Fire, launch_,
                                                 shot == 0 ? kTimeout : kLaterShotTimeout))
          << "screenshot " << shot;
      std::this_thread::sleep_for(kBetweenShots);
    }
  }

  void TearDown() override {
    if (saver_.Started()) saver_.Stop(SIGKILL, std::chrono::milliseconds(0));
  }

  XvfbServer server_{std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"};
  XDisplay display_{server_.Display()};
  LaunchTimes launch_;
  Process saver_;
};

TEST_F(SaverBandTest, TheTallRootShowsTheWholeFieldsFramesFrameAfterFrame) {
  Start({"--root"});
  ExpectWholeFramesOver(DefaultRootWindow(display_.Handle()));
}

// A host window with a background of its own: covered and uncovered, the
// rows above the fire show that background until the saver has drawn them
// black again; then the whole frame is back.
TEST_F(SaverBandTest, ATallHostWindowUncoveredShowsTheWholeFrameAgain) {
  _XDisplay* x = display_.Handle();
  const WindowId host = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, kScreenWidth - 20, kScreenHeight - 40, 0,
                                            0, 0x00336699);
  XMapWindow(x, host);
  XSync(x, False);
  ASSERT_TRUE(WaitUntil([&] { return display_.IsOnScreen(host); }, kTimeout));
  Start({}, Hex(host));
  ASSERT_TRUE(ShowsOneOfItsFramesSeededSince(display_, host, FireVariant::Fire, launch_, kTimeout));
  // A window over the top half of the host, then gone again.
  const WindowId cover =
      XCreateSimpleWindow(x, DefaultRootWindow(x), 10, 10, kScreenWidth / 2, kScreenHeight / 2, 0, 0, 0x00FFFFFF);
  XMapWindow(x, cover);
  XSync(x, False);
  ASSERT_TRUE(WaitUntil([&] { return display_.IsOnScreen(cover); }, kTimeout));
  XDestroyWindow(x, cover);
  XSync(x, False);
  ExpectWholeFramesOver(host);
  XDestroyWindow(x, host);
  XSync(x, False);
}

}  // namespace
