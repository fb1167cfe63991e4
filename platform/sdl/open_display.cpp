#include "platform/sdl/open_display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/software/error_report.h"
#include "platform/sdl/x11_connection.h"

namespace {

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool HasDriver(const char* name) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    if (std::strcmp(SDL_GetVideoDriver(i), name) == 0) {
      return true;
    }
  }
  return false;
}

// The SDL driver of the desktop the environment points at: x11 for DISPLAY.
// (A compositor that WAYLAND_DISPLAY names was tried first, without SDL.)
std::string DesktopDrivers() { return Variable("DISPLAY") != nullptr && HasDriver("x11") ? "x11" : ""; }

// SDL_VIDEODRIVER's list of drivers without SDL's wayland driver, which
// makes every window an OpenGL one: the Wayland backend of our own serves
// in its place.
std::string WithoutWayland(const std::string& named) {
  std::string drivers;
  std::size_t start = 0;
  while (start <= named.size()) {
    const std::size_t end = std::min(named.find(',', start), named.size());
    const std::string driver = named.substr(start, end - start);
    if (driver != "wayland") {
      drivers += drivers.empty() ? "" : ",";
      drivers += driver;
    }
    start = end + 1;
  }
  return drivers;
}

// Why no compositor answered (WAYLAND_DISPLAY set or not).
std::string NoCompositorReason() {
  const char* wayland = Variable("WAYLAND_DISPLAY");
  std::string reason = std::string("no Wayland compositor answers at WAYLAND_DISPLAY=") +
                       (wayland != nullptr ? wayland : "") + (wayland == nullptr ? " (it is not set)" : "");
  // libwayland looks for a relative name there.
  if (wayland != nullptr && *wayland != '/' && Variable("XDG_RUNTIME_DIR") == nullptr) {
    reason += " (XDG_RUNTIME_DIR is not set)";
  }
  return reason;
}

// Why none of the desktops the environment names answered: the X server
// for DISPLAY (through `drivers`), the compositor for WAYLAND_DISPLAY.
std::string NoDesktopReason(const std::string& drivers) {
  const char* x11 = Variable("DISPLAY");
  const char* wayland = Variable("WAYLAND_DISPLAY");
  if (x11 == nullptr && wayland == nullptr) {
    return "DISPLAY is not set";
  }
  if (drivers.empty() && wayland == nullptr) {
    return "this SDL has no driver for the desktop named by DISPLAY";
  }
  std::string reason;
  if (x11 != nullptr) {
    reason = std::string("no X server answers at DISPLAY=") + x11;
  }
  if (wayland != nullptr) {
    reason += reason.empty() ? "" : ", and ";
    reason += NoCompositorReason();
  }
  return reason;
}

void ReportCannotOpen(const std::string& reason) {
  platform::software::ReportError("cannot open the display: %s (%s --terminal draws in the terminal)", reason.c_str(),
                                  platform::software::ProgramName());
}

}  // namespace

bool platform::sdl::WaylandFirst() {
  const char* named = Variable("SDL_VIDEODRIVER");
  if (named == nullptr) {
    return Variable("WAYLAND_DISPLAY") != nullptr;
  }
  const std::string drivers(named);
  return drivers.substr(0, drivers.find(',')) == "wayland";
}

bool platform::sdl::OtherThanWaylandNamed() {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return named == nullptr || *named == '\0' ? !DesktopDrivers().empty() : !WithoutWayland(named).empty();
}

bool platform::sdl::IsX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

bool platform::sdl::OpenDisplay() {
  // Before SDL connects, so that X errors are noted from its first request
  // on, and SDL's own handler passes them on to ours and puts ours back when
  // it closes its connection (errors about a vanished window may come as
  // late as that).
  NoteX11Errors();
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named == nullptr || *named == '\0') {
    const std::string drivers = DesktopDrivers();
    // Above SDL_VIDEODRIVER, which may be set but empty.
    if (drivers.empty() ||
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE) != SDL_TRUE ||
        SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      ReportCannotOpen(NoDesktopReason(drivers));
      return false;
    }
  } else if (const std::string others = WithoutWayland(named); others.empty()) {
    // Only wayland was named, and no compositor answered.
    ReportCannotOpen(NoCompositorReason());
    return false;
  } else if ((others != named &&
              SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, others.c_str(), SDL_HINT_OVERRIDE) != SDL_TRUE) ||
             SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportCannotOpen(SDL_GetError());
    return false;
  }
  if (IsX11()) {
    ReportLostX11Connection();
  }
  return true;
}
