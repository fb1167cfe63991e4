/*
 * Probes, watches and reports on a window owned by another program, and reads the pointer
 * position. The shared id `watched` links the steps: it is set before or during adoption, compared
 * with incoming destroy events, and probed again when an X error needs explaining. Probes open a
 * short-lived connection of their own, while event selection and the pointer query use SDL's.
 */
#include "platform/sdl/x11_host_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/software/error_report.h"

namespace platform::sdl {

namespace {

// The host being watched.
Window watched = 0;

bool probeFailed = false;
// Xlib's default handler ends the process on an error; this one only sets the flag, so a probe of
// a missing window can return.
int NoteProbeError(Display*, XErrorEvent*) {
  probeFailed = true;
  return 0;
}

}  // namespace

std::uintptr_t X11RootWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return 0;
  }
  // The id belongs to the server, so it stays usable after this connection closes.
  const Window root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

std::string X11HostProblem(std::uintptr_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "0x%lx", static_cast<unsigned long>(id));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return "no X server answers at DISPLAY";
  }
  probeFailed = false;
  auto* const before = XSetErrorHandler(NoteProbeError);
  XWindowAttributes attributes{};
  const Status found = XGetWindowAttributes(display, static_cast<Window>(id), &attributes);
  // Any error still on its way arrives here, before the previous handler is restored.
  XSync(display, False);
  XSetErrorHandler(before);
  XCloseDisplay(display);
  if (found == 0 || probeFailed) {
    return std::string("there is no window ") + name;
  }
  if (attributes.c_class != InputOutput) {
    return std::string("window ") + name + " cannot be drawn in (it is input-only)";
  }
  return {};
}

void ExpectX11Host(std::uintptr_t id) { watched = static_cast<Window>(id); }

void WatchX11Host(SDL_Window* window, std::uintptr_t id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* display = info.info.x11.display;
  watched = static_cast<Window>(id);
  // Only events that any number of clients may ask for: the host's owner
  // keeps its own (a window manager its button presses on the root).
  XSelectInput(display, watched, StructureNotifyMask | ExposureMask);
  // XSelectInput only queues its request; the flush sends it without waiting for a reply.
  XFlush(display);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool IsX11HostDestroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  // Compares the destroyed window itself; 0 means that no host is set.
  return x.type == DestroyNotify && x.xdestroywindow.window == watched && watched != 0;
}

// An unreachable X server also counts as gone, since any non-empty problem does.
bool X11HostGone() { return watched != 0 && !X11HostProblem(watched).empty(); }

void ReportX11HostGone() {
  platform::software::ReportError("the window 0x%lx it drew in has gone", static_cast<unsigned long>(watched));
}

std::optional<std::pair<int, int>> X11PointerOnScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  Display* display = info.info.x11.display;
  Window root = 0;
  Window child = 0;
  int x = 0;
  int y = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int buttons = 0;
  // False means the pointer is on another screen, so x and y would not refer to this root.
  if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &buttons) ==
      False) {
    return std::nullopt;
  }
  return std::pair{x, y};
}

}  // namespace platform::sdl
