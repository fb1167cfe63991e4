#pragma once

// The SDL backend's window handle (HWND): the SDL window behind a form.
// Backend-internal.

#include "platform/system.h"

struct SDL_Window;

struct HWND__ {
  // Null before the window is created and after it is destroyed.
  SDL_Window* window = nullptr;
};
