#pragma once

// X11 only: what happens when the X server goes away or refuses a request.

namespace platform::sdl {

// From now on a lost connection to the X server ends the program with one
// line naming it and the display ("Fire: lost the connection to the display
// :0") and status 1, instead of Xlib's own report.
void ReportLostX11Connection();

// From now on, for every connection of the process (SDL's and ours), an
// error the X server reports is noted instead of ending the program in
// Xlib's default handler with its five-line report. The event loop asks
// X11ErrorSeen() and decides: a host window that has gone ends the program
// quietly, anything else with EndOnX11Error().
void NoteX11Errors();

// Whether the X server has refused a request since NoteX11Errors().
bool X11ErrorSeen();

// Ends the program as Xlib's default handler would (status 1), but with one
// line naming the first error noted and the request it answered.
[[noreturn]] void EndOnX11Error();

}  // namespace platform::sdl
