#pragma once

// The double-click on Wayland, where the compositor reports only presses and
// releases: the second of two presses within Windows' default double-click
// time (500 ms) and its rectangle (4 points across, centred on the first
// press). The times are the compositor's event times in milliseconds, which
// wrap.

#include <cstdint>

#include "platform/double_click_rule.h"

namespace platform::wayland {

class DoubleClick : public DoubleClickRule<std::uint32_t, double> {
 public:
  static constexpr std::uint32_t kTimeMs = 500;
  static constexpr double kHalfSize = 2;

  DoubleClick() : DoubleClickRule(kTimeMs, kHalfSize) {}
};

}  // namespace platform::wayland
