#include "platform/sdl/open_display.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/error_report.h"

namespace {

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The drivers of the desktops the environment points at (x11 for DISPLAY,
// wayland for WAYLAND_DISPLAY), in SDL's order of preference, separated by
// commas as SDL_VIDEODRIVER takes them.
std::string DesktopDrivers() {
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    const bool wanted = (std::strcmp(driver, "x11") == 0 && Variable("DISPLAY") != nullptr) ||
                        (std::strcmp(driver, "wayland") == 0 && Variable("WAYLAND_DISPLAY") != nullptr);
    if (wanted) {
      drivers += drivers.empty() ? "" : ",";
      drivers += driver;
    }
  }
  return drivers;
}

// Why none of the desktops' drivers started.
std::string NoDesktopReason(const std::string& drivers) {
  const char* x11 = Variable("DISPLAY");
  const char* wayland = Variable("WAYLAND_DISPLAY");
  if (x11 == nullptr && wayland == nullptr) {
    return "DISPLAY is not set";
  }
  if (drivers.empty()) {
    return "this SDL has no driver for the desktop named by DISPLAY or WAYLAND_DISPLAY";
  }
  std::string reason;
  if (x11 != nullptr) {
    reason = std::string("no X server answers at DISPLAY=") + x11;
  }
  if (wayland != nullptr) {
    reason += reason.empty() ? "" : ", and ";
    reason += std::string("no Wayland compositor answers at WAYLAND_DISPLAY=") + wayland;
  }
  return reason;
}

// Replaces Xlib's own report of a lost connection, which does not say
// which program lost it. Xlib ends the program when this returns, so it
// ends it here, with the same status.
int ConnectionLost(Display* display) {
  platform::sdl::ReportError("lost the connection to the display %s", DisplayString(display));
  std::exit(1);
}

}  // namespace

bool platform::sdl::OpenDisplay() {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named == nullptr || *named == '\0') {
    const std::string drivers = DesktopDrivers();
    if (drivers.empty() || SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str()) != SDL_TRUE ||
        SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      ReportError("cannot open the display: %s", NoDesktopReason(drivers).c_str());
      return false;
    }
  } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportError("cannot open the display: %s", SDL_GetError());
    return false;
  }
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    XSetIOErrorHandler(ConnectionLost);
  }
  return true;
}
