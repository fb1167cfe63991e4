#pragma once

// Which presses of the left button make a double-click, for a backend whose
// system reports only presses and releases (a terminal, a Wayland
// compositor): the second of two presses within a time and near the first,
// no farther than a reach along either axis. A third press starts over. The
// times are given, not read, so that the rule can be checked without a
// clock. `Time` is the backend's clock: a time point, or an unsigned count
// of milliseconds that wraps (its difference is still right across the
// wrap); `Coordinate` a cell or a point.

namespace platform {

template <typename Time, typename Coordinate>
class DoubleClickRule {
 public:
  using Interval = decltype(Time{} - Time{});

  DoubleClickRule(Interval time, Coordinate reach) : time_(time), reach_(reach) {}

  // A press at (x, y) at `when`: whether it is the second of a double-click.
  bool Press(Coordinate x, Coordinate y, Time when) {
    const bool second = havePrevious_ && when - previous_ <= time_ && Near(x, x_) && Near(y, y_);
    havePrevious_ = !second;
    previous_ = when;
    x_ = x;
    y_ = y;
    return second;
  }

 private:
  bool Near(Coordinate a, Coordinate b) const { return a - b <= reach_ && b - a <= reach_; }

  Interval time_;
  Coordinate reach_;
  bool havePrevious_ = false;
  Time previous_{};
  Coordinate x_{};
  Coordinate y_{};
};

}  // namespace platform
