// A form's window on SDL's wayland driver: its size in the output's pixels
// and the surface its device context presents on.

#include <SDL.h>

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

// The window was made in points at 96 dpi. SDL gives a high-DPI window as
// many buffer pixels per point as the output's (integer) scale; the twips
// become pixels at 96 x scale dpi, and the window is as many points as holds
// them.
bool platform::Form::Impl::AttachWaylandSurface() {
  int points = 0;
  int pixels = 0;
  int unused = 0;
  SDL_GetWindowSize(handle.window, &points, &unused);
  SDL_GetWindowSizeInPixels(handle.window, &pixels, &unused);
  const int scale = points > 0 && pixels >= points ? pixels / points : 1;
  const FormProperties& properties = form.Properties();
  const double dpi = kStandardDpi * scale;
  clientWidth = TwipsToPixels(properties.clientWidthTwips, dpi);
  clientHeight = TwipsToPixels(properties.clientHeightTwips, dpi);
  const int widthPoints = CeilDiv(clientWidth, scale);
  const int heightPoints = CeilDiv(clientHeight, scale);
  SDL_SetWindowSize(handle.window, widthPoints, heightPoints);

  wayland = sdl::WaylandSurface::Create(handle.window, widthPoints * scale, heightPoints * scale, scale);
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
