#pragma once

// Sizes of a form's window: design-time twips to pixels at the desktop's
// logical DPI.

#include <optional>
#include <string_view>

namespace platform::sdl {

inline constexpr double kDefaultDpi = 96.0;

// twips * dpi / 1440, rounded to the nearest pixel (halves away from zero).
int TwipsToPixels(int twips, double dpi);

// The value of the Xft.dpi resource in an X resource database string (lines
// "name:\tvalue"), if it is there and a positive number.
std::optional<double> XftDpiFromResources(std::string_view resources);

// The desktop's logical DPI: the X server's Xft.dpi resource where set, else 96.
double DesktopDpi();

}  // namespace platform::sdl
