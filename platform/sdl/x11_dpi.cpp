/*
 * Reads the desktop's DPI through a display connection opened and closed within the call, and
 * leaves the parsing to a function that needs only the string. No server, no resource or no usable
 * number all end in kStandardDpi.
 */
#include "platform/sdl/x11_dpi.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/twips.h"

namespace platform::sdl {

std::optional<double> XftDpiFromResources(std::string_view resources) {
  XrmInitialize();
  const std::string text(resources);
  XrmDatabase database = XrmGetStringDatabase(text.c_str());
  if (database == nullptr) {
    return std::nullopt;
  }
  char* type = nullptr;
  XrmValue value{};
  std::optional<double> found;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != False && value.addr != nullptr) {
    const char* start = value.addr;
    char* end = nullptr;
    const double dpi = std::strtod(start, &end);
    // Trailing blanks are accepted but other text is not: "120 " gives 120, "120dpi" gives
    // nothing.
    while (end != start && (*end == ' ' || *end == '\t')) {
      ++end;
    }
    if (end != start && *end == '\0' && std::isfinite(dpi) && dpi > 0.0) {
      found = dpi;
    }
  }
  XrmDestroyDatabase(database);
  return found;
}

double X11DesktopDpi() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return kStandardDpi;
  }
  const char* resources = XResourceManagerString(display);
  const std::optional<double> dpi = resources != nullptr ? XftDpiFromResources(resources) : std::nullopt;
  // The resource string belongs to the display, so it is parsed before this.
  XCloseDisplay(display);
  return dpi.value_or(kStandardDpi);
}

}  // namespace platform::sdl
