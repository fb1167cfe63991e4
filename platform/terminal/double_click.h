#pragma once

// The double-click in a terminal, which reports only presses and releases:
// the second of two presses in the same cell or a neighbouring one, within
// the system's usual double-click time (500 ms, Windows' default).

#include <chrono>

#include "platform/double_click_rule.h"

namespace platform::terminal {

class DoubleClick : public DoubleClickRule<std::chrono::steady_clock::time_point, int> {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kTime{500};

  DoubleClick() : DoubleClickRule(kTime, 1) {}
};

}  // namespace platform::terminal
