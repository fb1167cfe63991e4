#include "platform/sdl/open_display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/sdl/error_report.h"
#include "platform/sdl/wayland_messages.h"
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

// The drivers of the desktops the environment points at, separated by
// commas as SDL_VIDEODRIVER takes them: wayland for WAYLAND_DISPLAY first,
// then x11 for DISPLAY. Where both are set the session is a Wayland one
// whose X server (XWayland) serves older programs; natively the window gets
// the output's scale in real pixels, where XWayland would enlarge a 96-dpi
// picture.
std::string DesktopDrivers() {
  std::string drivers;
  for (const auto& [driver, variable] : {std::pair{"wayland", "WAYLAND_DISPLAY"}, std::pair{"x11", "DISPLAY"}}) {
    if (Variable(variable) != nullptr && HasDriver(driver)) {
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
    // libwayland looks for a relative name there.
    if (*wayland != '/' && Variable("XDG_RUNTIME_DIR") == nullptr) {
      reason += " (XDG_RUNTIME_DIR is not set)";
    }
  }
  return reason;
}

bool ranOnWayland = false;

}  // namespace

bool platform::sdl::RanOnWayland() { return ranOnWayland; }

bool platform::sdl::IsX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

bool platform::sdl::IsWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

bool platform::sdl::OpenDisplay() {
  HoldWaylandMessages();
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
      ReportError("cannot open the display: %s (%s --terminal draws in the terminal)", NoDesktopReason(drivers).c_str(),
                  ProgramName());
      return false;
    }
  } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportError("cannot open the display: %s (%s --terminal draws in the terminal)", SDL_GetError(), ProgramName());
    return false;
  }
  if (IsX11()) {
    ReportLostX11Connection();
  }
  ReportWaylandMessages();
  ranOnWayland = IsWayland();
  return true;
}
