#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Nearest integer, ties to the even one. Written out rather than left to the
// floating-point environment, so a changed rounding mode cannot alter a frame.
inline std::int32_t RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  auto result = static_cast<std::int32_t>(floor);
  if (fraction > 0.5 || (fraction == 0.5 && (result & 1) != 0)) {
    ++result;
  }
  return result;
}

}  // namespace engine
