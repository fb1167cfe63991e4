// fire-saver's --fps and --delay as a person sees them under Xvfb: the frame
// rate in the window's bottom-left corner, read back from the screen, and a
// picture that changes no more often than the delay asks.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "saver/frame_rate_overlay.h"
#include "support/poll.h"
#include "support/process.h"
#include "support/x_display.h"
#include "support/xvfb_server.h"
// After the support headers: Xlib defines Status as a macro.
#include <X11/Xlib.h>

namespace {

using namespace gui_test;

constexpr auto kTimeout = std::chrono::seconds(20);

class SaverOptions : public testing::Test {
 protected:
  void SetUp() override {
    host_ = XCreateSimpleWindow(display_.Handle(), DefaultRootWindow(display_.Handle()), 20, 20, 320, 200, 0, 0,
                                0x00336699);
    XMapWindow(display_.Handle(), host_);
    XSync(display_.Handle(), False);
    ASSERT_TRUE(WaitUntil([&] { return display_.IsOnScreen(host_); }, kTimeout));
  }
  void TearDown() override {
    if (saver_.Started()) saver_.Stop(SIGTERM, std::chrono::seconds(2));
  }

  void Start(std::vector<std::string> arguments) {
    std::vector<std::string> command{FIRE_SAVER_EXECUTABLE, "--window-id", std::to_string(host_)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Environment environment = server_.ProgramEnvironment();
    environment.emplace_back("XSCREENSAVER_WINDOW", "");
    saver_ = Process::Spawn(command, environment);
  }

  XvfbServer server_{"640x480x24"};
  XDisplay display_{server_.Display()};
  WindowId host_ = 0;
  Process saver_;
};

// What the bottom-left corner of `picture` reads, when it is the box of
// "FPS: N.N" for a rate from 0.0 to 1000.0; empty otherwise.
std::string FrameRateShown(const Image& picture) {
  for (int tenths = 0; tenths <= 10000; ++tenths) {
    const std::string text = "FPS: " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    const int width = saver::FrameRateBoxWidth(text);
    const int height = saver::FrameRateBoxHeight();
    if (width > picture.width || height > picture.height) continue;
    std::vector<std::int32_t> box(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    saver::DrawFrameRate(box.data(), width, height, text);
    bool same = true;
    for (int y = 0; same && y < height; ++y) {
      for (int x = 0; same && x < width; ++x) {
        same = picture.At(x, picture.height - height + y) ==
               static_cast<std::uint32_t>(box[static_cast<std::size_t>(y * width + x)]);
      }
    }
    if (same) return text;
  }
  return {};
}

TEST_F(SaverOptions, FpsShowsTheFrameRateInTheBottomLeftCorner) {
  Start({"--root", "--fps"});
  std::string shown;
  // The first second reads "FPS:"; after it, the rate. At 25 ms a frame that
  // is near 40; a loaded machine may run late, never faster.
  EXPECT_TRUE(WaitUntil(
      [&] {
        shown = FrameRateShown(display_.Capture(host_));
        return !shown.empty();
      },
      kTimeout))
      << "no frame rate in the bottom-left corner";
  if (!shown.empty()) {
    const double rate = std::stod(shown.substr(5));
    EXPECT_GT(rate, 5.0) << shown;
    EXPECT_LT(rate, 41.0) << shown;
  }
  // Above the box the fire goes on.
  const Image before = display_.Capture(host_);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Image now = display_.Capture(host_);
        for (int x = 0; x < now.width; ++x) {
          if (now.At(x, now.height - 30) != before.At(x, before.height - 30)) return true;
        }
        return false;
      },
      kTimeout))
      << "the fire above the box does not change";
}

// --delay 1000000: a frame a second. Between two changes of the picture at
// least half of that passes, however late a capture sees them.
TEST_F(SaverOptions, DelayIsTheTimeBetweenFrames) {
  Start({"--delay", "1000000"});
  Image picture = display_.Capture(host_);
  std::vector<Clock::time_point> changes;
  while (changes.size() < 3) {
    const auto found = WaitUntil(
        [&] {
          const Image now = display_.Capture(host_);
          if (now.pixels == picture.pixels) return false;
          picture = now;
          return true;
        },
        kTimeout, std::chrono::milliseconds(5));
    ASSERT_TRUE(found) << "the picture stopped changing after " << changes.size() << " changes";
    changes.push_back(Clock::now());
  }
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_GE(changes[i] - changes[i - 1], std::chrono::milliseconds(500)) << "change " << i;
  }
}

}  // namespace
