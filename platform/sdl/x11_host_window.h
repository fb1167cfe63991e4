#pragma once

// X11 only: drawing into a window that another program owns (xscreensaver's
// window, a test's window, the root window). SDL adopts the window with
// SDL_CreateWindowFrom and draws into it through its window surface, but it
// asks the server for none of the window's events; these functions ask for
// the ones a host needs and keep a host that goes away from ending the
// program with an X error. Also where the pointer is, which SDL's
// SDL_GetGlobalMouseState answers from a cache that only raw input events
// refresh.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

union SDL_Event;
struct SDL_Window;

namespace platform::sdl {

// The root window of DISPLAY's default screen, or 0 when no X server answers.
std::uintptr_t X11RootWindow();

// Empty when `id` names a window on DISPLAY now, else why it does not.
std::string X11HostProblem(std::uintptr_t id);

// The host about to be adopted (`id`), so that a failure while adopting it
// can be told from its going away (X11HostGone). WatchX11Host says it too.
void ExpectX11Host(std::uintptr_t id);

// On the connection behind `window` (SDL's adoption of host `id`): asks for
// its size changes, exposures and destruction. Also passes the connection's
// raw events on as SDL_SYSWMEVENT, where IsX11HostDestroyed finds the
// host's destruction. (X errors, the host's among them, are noted from the
// start for the whole connection: x11_connection.h.)
void WatchX11Host(SDL_Window* window, std::uintptr_t id);

// Whether `event` says that the watched host has been destroyed.
bool IsX11HostDestroyed(const SDL_Event& event);
// Whether the watched host no longer exists (asked on a connection of its
// own): after an X error, whether the host's going caused it.
bool X11HostGone();
// Says, in one line, that the watched host has gone.
void ReportX11HostGone();

// Where the pointer is on the screen now, asked of the X server behind
// `window`; nothing when the window is not on X11.
std::optional<std::pair<int, int>> X11PointerOnScreen(SDL_Window* window);

}  // namespace platform::sdl
