#include "platform/sdl/x11_connection.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/sdl/error_report.h"

namespace {

// Replaces Xlib's own report of a lost connection, which does not say
// which program lost it. Xlib ends the program when this returns, so it
// ends it here, with the same status.
int ConnectionLost(Display* display) {
  platform::sdl::ReportError("lost the connection to the display %s", DisplayString(display));
  std::exit(1);
}

}  // namespace

void platform::sdl::ReportLostX11Connection() { XSetIOErrorHandler(ConnectionLost); }
