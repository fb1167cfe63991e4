#pragma once

// X11 only: a window that covers the whole screen without SDL's full-screen
// mode, which on a mapped window waits up to 100 ms in steps of 10 ms for a
// window manager to confirm the change, also where none is running.

struct SDL_Window;

namespace platform::sdl {

// Marks the hidden window's X window as full screen and above the others
// (_NET_WM_STATE_FULLSCREEN and _NET_WM_STATE_ABOVE), which a window manager
// reads when the window is mapped; without one, the window is already the
// screen's size and place. Returns false where there is no X window.
bool AskForFullScreen(SDL_Window* window);

}  // namespace platform::sdl
