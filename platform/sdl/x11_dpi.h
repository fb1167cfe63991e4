#pragma once

// The X11 desktop's logical DPI, at which a form's design-time twips become
// pixels (platform/twips.h): the Xft.dpi resource that desktops set.

#include <optional>
#include <string_view>

namespace platform::sdl {

// The value of the Xft.dpi resource (class Xft.Dpi) in an X resource
// database string, looked up as Xlib's resource manager does, so that the
// usual forms count ("Xft.dpi: 120", "Xft*dpi: 120", "*dpi: 120", the most
// specific winning), if it is a positive number.
std::optional<double> XftDpiFromResources(std::string_view resources);

// The X server's Xft.dpi resource where set, else 96.
double X11DesktopDpi();

}  // namespace platform::sdl
