#pragma once

namespace platform::sdl {

// Starts SDL's video subsystem on a display that a person sees. Left to
// itself SDL falls back to its offscreen or dummy driver when no display
// answers, and the program would run on with no window; those drivers are
// used only when SDL_VIDEODRIVER names them. Returns false, with the reason
// on stderr, when there is no such display.
bool OpenDisplay();

// Which driver OpenDisplay started (or SDL_VIDEODRIVER named): the X11-only
// parts of the backend are chosen by it at run time.
bool IsX11();

// Whether the form's window goes to a Wayland compositor first (the
// Wayland backend, platform/wayland): where SDL_VIDEODRIVER is unset and
// WAYLAND_DISPLAY names one, or SDL_VIDEODRIVER names wayland first. Where
// both desktops are named the session is a Wayland one whose X server
// (XWayland) serves older programs; natively the window gets the output's
// scale in real pixels, where XWayland would enlarge a 96-dpi picture.
bool WaylandFirst();

// Whether OpenDisplay has a desktop besides Wayland to try: the X server
// DISPLAY names, or a driver other than wayland in SDL_VIDEODRIVER.
bool OtherThanWaylandNamed();

}  // namespace platform::sdl
