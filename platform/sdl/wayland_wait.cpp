#include "platform/sdl/wayland_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <time.h>
#include <wayland-client.h>

wl_display* platform::sdl::WaylandDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return nullptr;
  }
  return info.info.wl.display;
}

// SDL reads the connection and dispatches what it read whenever its events
// are polled, so after the loop has polled them nothing waits unread in
// SDL's queue: anything new arrives on the socket.
void platform::sdl::WaitForWaylandInput(wl_display* display, std::chrono::steady_clock::duration wait) {
  wl_display_flush(display);
  pollfd connection{wl_display_get_fd(display), POLLIN, 0};
  if (wait == std::chrono::steady_clock::duration::max()) {
    ppoll(&connection, 1, nullptr, nullptr);
    return;
  }
  const auto seconds = std::chrono::floor<std::chrono::seconds>(wait);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
  ppoll(&connection, 1, &timeout, nullptr);
}
