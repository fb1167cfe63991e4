/*
 * Reads the desktop's DPI from the Xft.dpi entry of the X resource string, with kDefaultDpi when
 * there is no display, string or usable entry.
 */
#include "platform/sdl/window_metrics.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace platform::sdl {

namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<double> XftDpiFromResources(std::string_view resources) {
  std::optional<double> found;
  while (!resources.empty()) {
    const auto end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    // Advances before any continue, so the loop always ends; the last line may lack a newline.
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);

    const auto colon = line.find(':');
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") {
      continue;
    }
    const std::string value(Trim(line.substr(colon + 1)));
    if (value.empty()) {
      continue;
    }
    char* parsedEnd = nullptr;
    const double dpi = std::strtod(value.c_str(), &parsedEnd);
    // The whole value must be a positive, finite number: "144" counts, while "96dpi", "0" and
    // "inf" leave the earlier result standing.
    if (parsedEnd == value.c_str() + value.size() && std::isfinite(dpi) && dpi > 0.0) {
      found = dpi;  // a later entry overrides an earlier one, as in the database
    }
  }
  return found;
}

double DesktopDpi() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return kDefaultDpi;
  }
  const char* resources = XResourceManagerString(display);
  // Parsed before XCloseDisplay, because the string belongs to the display and is freed with it.
  const std::optional<double> dpi = resources != nullptr ? XftDpiFromResources(resources) : std::nullopt;
  XCloseDisplay(display);
  return dpi.value_or(kDefaultDpi);
}

}  // namespace platform::sdl
