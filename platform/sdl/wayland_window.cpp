// A form's window on SDL's wayland driver: its size in the output's pixels
// and the surface its device context presents on.

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/form_impl.h"
#include "platform/sdl/wayland_surface.h"
#include "platform/twips.h"

namespace {

// The device context's present hook on Wayland.
void PresentOnWayland(HDC__& dc, int x, int y, int width, int height) {
  const auto& impl = *static_cast<const platform::Form::Impl*>(dc.owner);
  if (impl.wayland != nullptr) {
    impl.wayland->Present(x, y, width, height);
  }
}

int CeilDiv(int value, int divisor) { return (value + divisor - 1) / divisor; }

}  // namespace

// The window was made in points at 96 dpi. SDL gives a high-DPI window's
// surface the output's pixels: at an integer scale k, k pixels per point
// (buffer scale k); at a fractional one (sway's 1.5) the points times the
// scale, rounded, which SDL maps onto the points with a viewport (buffer
// scale 1), so the buffers must be exactly that size. The twips become pixels
// at 96 dpi times the scale.
bool platform::Form::Impl::AttachWaylandSurface() {
  int pointsWide = 0;
  int pointsHigh = 0;
  int pixelsWide = 0;
  int pixelsHigh = 0;
  SDL_GetWindowSize(handle.window, &pointsWide, &pointsHigh);
  SDL_GetWindowSizeInPixels(handle.window, &pixelsWide, &pixelsHigh);
  const FormProperties& properties = form.Properties();
  const bool whole = pointsWide > 0 && pointsHigh > 0 && pixelsWide % pointsWide == 0 &&
                     pixelsHigh % pointsHigh == 0 && pixelsWide / pointsWide == pixelsHigh / pointsHigh;
  if (whole) {
    const int scale = pixelsWide / pointsWide;
    clientWidth = TwipsToPixels(properties.clientWidthTwips, kStandardDpi * scale);
    clientHeight = TwipsToPixels(properties.clientHeightTwips, kStandardDpi * scale);
    const int widthPoints = CeilDiv(clientWidth, scale);
    const int heightPoints = CeilDiv(clientHeight, scale);
    SDL_SetWindowSize(handle.window, widthPoints, heightPoints);
    wayland = sdl::WaylandSurface::Create(handle.window, widthPoints * scale, heightPoints * scale, scale);
  } else {
    const double scale = static_cast<double>(pixelsWide) / pointsWide;
    clientWidth = std::min(TwipsToPixels(properties.clientWidthTwips, kStandardDpi * scale), pixelsWide);
    clientHeight = std::min(TwipsToPixels(properties.clientHeightTwips, kStandardDpi * scale), pixelsHigh);
    wayland = sdl::WaylandSurface::Create(handle.window, pixelsWide, pixelsHigh, 1);
  }
  if (wayland == nullptr) {
    return false;
  }
  dc.presentHook = PresentOnWayland;
  dc.pixels = wayland->Pixels();
  dc.pitch = wayland->Pitch();
  dc.width = clientWidth;
  dc.height = clientHeight;
  return true;
}

// SDL sends a fixed-size window's minimum and maximum size (both its size)
// only when asked after the toplevel exists, which is once it is shown.
void platform::Form::Impl::KeepWaylandSize() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(handle.window, &width, &height);
  SDL_SetWindowMinimumSize(handle.window, width, height);
  SDL_SetWindowMaximumSize(handle.window, width, height);
}
