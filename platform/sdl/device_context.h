#pragma once

// The SDL backend's device context: a window's client area as a drawing
// target. Backend-internal; the drawing functions (SetDIBitsToDevice, our
// GDI+) write pixels here and then present them. Read the fields at each
// use: showing or uncovering the window can re-create its surface, which
// moves `pixels`.

#include <cstddef>
#include <cstdint>

#include "platform/system.h"

struct SDL_Surface;
struct SDL_Window;

struct HDC__ {
  // The client area's pixels: 32 bits each, bytes blue, green, red, unused in
  // memory (as a word 0x00RRGGBB); row y starts at pixels + y * pitch.
  // Null once the window is gone: nothing may be drawn then.
  std::byte* pixels = nullptr;
  std::ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
  // The window's resolved background colour as a pixel word 0x00RRGGBB.
  std::uint32_t background = 0;

  bool IsValid() const { return pixels != nullptr; }
  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
  }

  // Puts the pixels of the given client rectangle (clipped to the client
  // area) on screen; Present() puts the whole client area there.
  void Present(int x, int y, int w, int h);
  void Present() { Present(0, 0, width, height); }
  // Fills the whole client area with the background colour and presents it.
  void Clear();

  // Set up by the window that owns this context.
  SDL_Window* window = nullptr;
  // When the window surface is not 0x00RRGGBB, drawing goes to this shadow
  // surface and Present copies it across; otherwise null.
  SDL_Surface* shadow = nullptr;
};
