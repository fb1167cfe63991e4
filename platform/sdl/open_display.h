#pragma once

namespace platform::sdl {

// Starts SDL's video subsystem on a display that a person sees. Left to
// itself SDL falls back to its offscreen or dummy driver when no display
// answers, and the program would run on with no window; those drivers are
// used only when SDL_VIDEODRIVER names them. Returns false, with the reason
// on stderr, when there is no such display.
bool OpenDisplay();

// Which driver OpenDisplay started (or SDL_VIDEODRIVER named): the X11- and
// Wayland-only parts of the backend are chosen by these at run time.
bool IsX11();
bool IsWayland();
// Whether OpenDisplay started the wayland driver, also after SDL has quit.
bool RanOnWayland();

}  // namespace platform::sdl
