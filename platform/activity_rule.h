#pragma once

// When the pointer ends a form that ends on activity, the same for every
// backend: once it is more than kThreshold pixels away from where it was
// first seen, along either axis. The threshold is xscreensaver's default
// pointer hysteresis, so that a bumped desk (a jitter of a pixel or two)
// does not end it. Keys and buttons always end such a form.

namespace platform {

class ActivityRule {
 public:
  static constexpr int kThreshold = 10;

  // The pointer is at (x, y) in screen pixels. Returns true when that ends
  // the form; the first position seen only becomes the reference.
  bool PointerAt(int x, int y) {
    if (!seen_) {
      seen_ = true;
      x_ = x;
      y_ = y;
      return false;
    }
    return Distance(x, x_) > kThreshold || Distance(y, y_) > kThreshold;
  }

 private:
  static int Distance(int a, int b) { return a > b ? a - b : b - a; }

  bool seen_ = false;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace platform
