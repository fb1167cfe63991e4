#pragma once

// Which presses of the left button make a double-click, for a terminal that
// reports only presses and releases: the second of two presses in the same
// cell or a neighbouring one, within the system's usual double-click time
// (500 ms, Windows' default). A third press starts over. The time is given,
// not read, so that the rule can be checked without a clock.

#include <chrono>

namespace platform::terminal {

class DoubleClick {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kTime{500};

  // A press at the cell at `when`: whether it is the second of a double-click.
  bool Press(int column, int row, Clock::time_point when) {
    const bool second = havePrevious_ && when - previous_ <= kTime && Near(column, column_) && Near(row, row_);
    havePrevious_ = !second;
    previous_ = when;
    column_ = column;
    row_ = row;
    return second;
  }

 private:
  static bool Near(int a, int b) { return a - b <= 1 && b - a <= 1; }

  bool havePrevious_ = false;
  Clock::time_point previous_{};
  int column_ = 0;
  int row_ = 0;
};

}  // namespace platform::terminal
