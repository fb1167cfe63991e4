#pragma once

// X11 only: what happens when the X server goes away.

namespace platform::sdl {

// From now on a lost connection to the X server ends the program with one
// line naming it and the display ("Fire: lost the connection to the display
// :0") and status 1, instead of Xlib's own report.
void ReportLostX11Connection();

}  // namespace platform::sdl
