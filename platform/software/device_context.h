#pragma once

// A device context of the software layer: a window's client area as 32-bit
// pixels in memory. The drawing functions (SetDIBitsToDevice, our GDI+)
// write the pixels (after BeginDraw), then present the rectangle they changed
// through the hook that the backend owning the window set. Read the fields at each use: a
// backend may move `pixels` when it re-creates its surface.

#include <cstddef>
#include <cstdint>

#include "platform/system.h"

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

  // Puts the pixels of a rectangle of the client area on screen. It is called
  // only with a non-empty rectangle that lies within the client area, while
  // the pixels are valid. Null: nothing to show them on (an off-screen
  // context).
  using PresentHook = void (*)(HDC__& dc, int x, int y, int width, int height);
  PresentHook presentHook = nullptr;
  // Called before anything writes the pixels, so that a backend whose
  // present returns before the screen has read them can wait for that.
  // Null: the pixels may be written at any time.
  using BeforeDrawHook = void (*)(HDC__& dc);
  BeforeDrawHook beforeDrawHook = nullptr;
  // The backend's own state for its hooks.
  void* owner = nullptr;

  bool IsValid() const { return pixels != nullptr; }
  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
  }

  // Every writer of the pixels calls this first, and then reads the fields.
  void BeginDraw() {
    if (beforeDrawHook != nullptr) beforeDrawHook(*this);
  }
  // Presents the given client rectangle, clipped to the client area;
  // Present() presents the whole client area.
  void Present(int x, int y, int w, int h);
  void Present() { Present(0, 0, width, height); }
  // Fills the whole client area with the background colour and presents it.
  void Clear();
};
