/*
 * Brings the client area's pixel memory to the screen, by way of the shadow surface when there is
 * one.
 */
#include "platform/sdl/device_context.h"

#include <SDL.h>

#include <algorithm>

void HDC__::Present(int x, int y, int w, int h) {
  if (!IsValid() || window == nullptr) {
    return;
  }
  // For example, x = -5 with w = 20 leaves columns 0 to 14.
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + w, width);
  const int bottom = std::min(y + h, height);
  if (left >= right || top >= bottom) {
    return;
  }
  SDL_Rect rect{left, top, right - left, bottom - top};
  if (shadow != nullptr) {
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (screen == nullptr) {
      return;
    }
    // SDL_BlitSurface overwrites its destination rectangle with the clipped result, so a copy
    // keeps rect intact for the update below.
    SDL_Rect target = rect;
    SDL_BlitSurface(shadow, &rect, screen, &target);
  }
  SDL_UpdateWindowSurfaceRects(window, &rect, 1);
}

void HDC__::Clear() {
  if (!IsValid()) {
    return;
  }
  for (int y = 0; y < height; ++y) {
    std::fill_n(Row(y), width, background);
  }
  Present();
}
