#pragma once

// The desktop's logical DPI, at which a form's design-time twips become
// pixels (platform/twips.h).

#include <optional>
#include <string_view>

namespace platform::sdl {

inline constexpr double kDefaultDpi = 96.0;

// The value of the Xft.dpi resource in an X resource database string (lines
// "name:\tvalue"), if it is there and a positive number.
std::optional<double> XftDpiFromResources(std::string_view resources);

// The desktop's logical DPI: the X server's Xft.dpi resource where set, else 96.
double DesktopDpi();

}  // namespace platform::sdl
