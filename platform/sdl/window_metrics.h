#pragma once

// The desktop's logical DPI, at which a form's design-time twips become
// pixels (platform/twips.h).

#include <optional>
#include <string_view>

namespace platform::sdl {

inline constexpr double kDefaultDpi = 96.0;

// The value of the Xft.dpi resource (class Xft.Dpi) in an X resource
// database string, looked up as Xlib's resource manager does, so that the
// usual forms count ("Xft.dpi: 120", "Xft*dpi: 120", "*dpi: 120", the most
// specific winning), if it is a positive number.
std::optional<double> XftDpiFromResources(std::string_view resources);

// The desktop's logical DPI: the X server's Xft.dpi resource where set, else 96.
double DesktopDpi();

}  // namespace platform::sdl
