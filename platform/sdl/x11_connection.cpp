#include "platform/sdl/x11_connection.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "platform/software/error_report.h"

namespace {

// Replaces Xlib's own report of a lost connection, which does not say
// which program lost it. Xlib ends the program when this returns, so it
// ends it here, with the same status.
int ConnectionLost(Display* display) {
  platform::software::ReportError("lost the connection to the display %s", DisplayString(display));
  std::exit(1);
}

// The first error the server reported. Written by the handler, which runs
// on the one thread inside an Xlib call and may make no request itself.
struct {
  bool seen = false;
  Display* display = nullptr;
  unsigned char code = 0;
  unsigned char request = 0;
  unsigned char minor = 0;
  unsigned long resource = 0;
} firstError;

int NoteError(Display* display, XErrorEvent* error) {
  if (!firstError.seen) {
    firstError = {true, display, error->error_code, error->request_code, error->minor_code, error->resourceid};
  }
  return 0;
}

}  // namespace

void platform::sdl::ReportLostX11Connection() { XSetIOErrorHandler(ConnectionLost); }

void platform::sdl::NoteX11Errors() { XSetErrorHandler(NoteError); }

bool platform::sdl::X11ErrorSeen() { return firstError.seen; }

void platform::sdl::EndOnX11Error() {
  // Both texts come from Xlib's local error database, not from the server.
  char what[128] = "";
  XGetErrorText(firstError.display, firstError.code, what, sizeof what);
  char number[16];
  std::snprintf(number, sizeof number, "%u", firstError.request);
  char request[64] = "";
  XGetErrorDatabaseText(firstError.display, "XRequest", number, number, request, sizeof request);
  platform::software::ReportError("the X server refused a request: %s, request %s (minor %u), resource 0x%lx", what, request,
              firstError.minor, firstError.resource);
  std::exit(1);
}
