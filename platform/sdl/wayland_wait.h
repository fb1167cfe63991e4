#pragma once

// Wayland only: waiting for the compositor's next message, or until a time,
// to the clock's precision. SDL_WaitEventTimeout counts whole milliseconds,
// which makes a tick due within a millisecond late by up to one.

#include <chrono>

struct SDL_Window;
struct wl_display;

namespace platform::sdl {

// The compositor's connection behind the window, or null when it is not on
// Wayland.
wl_display* WaylandDisplayOf(SDL_Window* window);

// Sends what is buffered, then sleeps until the compositor has sent
// something or `wait` has passed (duration::max(): no limit).
void WaitForWaylandInput(wl_display* display, std::chrono::steady_clock::duration wait);

}  // namespace platform::sdl
