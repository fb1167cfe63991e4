#pragma once

// Design-time lengths in twips (1/1440 inch) as pixels; every backend sizes
// its windows with this.

#include <cmath>

namespace platform {

// twips * dotsPerInch / 1440, rounded to the nearest pixel (halves away from
// zero).
inline int TwipsToPixels(int twips, double dotsPerInch) {
  return static_cast<int>(std::lround(static_cast<double>(twips) * dotsPerInch / 1440.0));
}

}  // namespace platform
