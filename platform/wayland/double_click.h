#pragma once

// Which presses of the left button make a double-click on Wayland, where the
// compositor reports only presses and releases: the second of two presses
// within Windows' default double-click time (500 ms) and its rectangle (4
// points across, centred on the first press). A third press starts over.
// The times are the compositor's event times in milliseconds, which wrap.

#include <cstdint>

namespace platform::wayland {

class DoubleClick {
 public:
  static constexpr std::uint32_t kTimeMs = 500;
  static constexpr double kHalfSize = 2;

  bool Press(double x, double y, std::uint32_t timeMs) {
    const bool second = havePrevious_ && timeMs - previous_ <= kTimeMs && Near(x, x_) && Near(y, y_);
    havePrevious_ = !second;
    previous_ = timeMs;
    x_ = x;
    y_ = y;
    return second;
  }

 private:
  static bool Near(double a, double b) { return a - b <= kHalfSize && b - a <= kHalfSize; }

  bool havePrevious_ = false;
  std::uint32_t previous_ = 0;
  double x_ = 0;
  double y_ = 0;
};

}  // namespace platform::wayland
