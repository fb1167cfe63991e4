#pragma once

// Design-time lengths in twips (1/1440 inch) as pixels; every backend sizes
// its windows with this.

#include <cmath>

namespace platform {

// The DPI at which the design-time twips are whole pixels (7410 twips are
// 494 pixels): a desktop with no setting of its own, and one point of a
// scaled display.
inline constexpr double kStandardDpi = 96.0;

// twips * dotsPerInch / 1440, rounded to the nearest pixel (halves away from
// zero).
inline int TwipsToPixels(int twips, double dotsPerInch) {
  return static_cast<int>(std::lround(static_cast<double>(twips) * dotsPerInch / 1440.0));
}

}  // namespace platform
