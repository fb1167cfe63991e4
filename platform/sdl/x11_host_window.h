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

// On the connection behind `window` (SDL's adoption of host `id`): asks for
// its size changes, exposures and destruction, and from now on treats an X
// error about `id` as the host having gone instead of ending the program.
// Also passes the connection's raw events on as SDL_SYSWMEVENT, where
// IsX11HostDestroyed finds the host's destruction.
void WatchX11Host(SDL_Window* window, std::uintptr_t id);

// Whether `event` says that the watched host has been destroyed.
bool IsX11HostDestroyed(const SDL_Event& event);
// Whether the server has refused a request about the watched host since it
// was watched: it is gone.
bool X11HostFailed();

// Where the pointer is on the screen now, asked of the X server behind
// `window`; nothing when the window is not on X11.
std::optional<std::pair<int, int>> X11PointerOnScreen(SDL_Window* window);

}  // namespace platform::sdl
