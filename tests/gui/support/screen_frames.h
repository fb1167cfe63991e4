#pragma once

// The pictures a program's window must show, computed with the engine: the
// frames 1, 2, ... for each seed the program may have taken at start-up,
// and the check that a screenshot is one of them to the bit.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/poll.h"
#include "support/x_display.h"

namespace gui_test {

enum class FireVariant { Fire, Emberlux };

// When a program was started, on the clocks a test needs: the local seconds
// since midnight (what the programs seed their source with at load) read just
// before the start and once the window was up, and the start on the steady
// clock, which bounds how many 25 ms frames can have run.
struct LaunchTimes {
  std::uint32_t secondsBefore = 0;
  std::uint32_t secondsAfter = 0;
  Clock::time_point started{};

  // Reads the clocks just before a start; WindowUp() once the window is seen.
  static LaunchTimes Starting();
  void WindowUp();
  // The seconds from secondsBefore to secondsAfter, the latest first (across
  // midnight: the day's last seconds, then its first).
  std::vector<std::uint32_t> Seeds() const;
  // The most frames a 25 ms timer can have run since the start, with slack.
  int MostFramesBy(Clock::time_point when) const;
};

// Frames of one variant and size for a few seeds, each computed once, as the
// screen shows them (0x00RRGGBB, rows top to bottom, the surface starting
// zero, so the pixels no frame writes stay black).
class ScreenFrames {
 public:
  struct Match {
    std::uint32_t seed;
    int frame;  // 1 is the first frame
  };

  ScreenFrames(FireVariant variant, int width, int height, std::vector<std::uint32_t> seeds);
  ~ScreenFrames();

  // The seed and frame 1 ... mostFrames whose picture `shot` is, bit for bit.
  std::optional<Match> Find(const Image& shot, int mostFrames);
  // Also the frames of those of `seeds` that it does not have yet, looked at
  // before the others (later seeds are the likelier ones).
  void AddSeeds(const std::vector<std::uint32_t>& seeds);
  // For a failure message: the computed frame nearest to `shot`.
  std::string Nearest(const Image& shot, int mostFrames) const;

 private:
  struct Sequence;
  FireVariant variant_;
  int width_;
  int height_;
  std::vector<std::unique_ptr<Sequence>> sequences_;
  std::multimap<std::uint64_t, Match> seen_;  // picture hash -> frame
};

// Captures the window until a screenshot is one of the program's frames for
// one of the seeds it may have taken (a capture may catch the window between
// two frames' updates, so a mismatch is retried until `timeout`).
testing::AssertionResult ShowsOneOfItsFrames(const XDisplay& display, WindowId window, FireVariant variant,
                                             const LaunchTimes& launch, std::chrono::milliseconds timeout);
// The same on any display server: `capture` takes the client area's
// picture, whose frames are `width` x `height`.
testing::AssertionResult ShowsOneOfItsFrames(const std::function<Image()>& capture, FireVariant variant, int width,
                                             int height, const LaunchTimes& launch,
                                             std::chrono::milliseconds timeout);

// The same for a program whose loading the test cannot see (it draws in a
// window that is not its own, or starts again when that window is resized):
// it may seed its source later than any moment the test noted, so each try
// takes the seconds up to that try.
testing::AssertionResult ShowsOneOfItsFramesSeededSince(const XDisplay& display, WindowId window,
                                                        FireVariant variant, LaunchTimes launch,
                                                        std::chrono::milliseconds timeout);

}  // namespace gui_test
