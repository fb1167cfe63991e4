// Creating and destroying a form's SDL window.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/software/error_report.h"
#include "platform/sdl/form_impl.h"
#include "platform/twips.h"
#include "platform/sdl/open_display.h"
#include "platform/sdl/x11_dpi.h"
#include "platform/sdl/x11_full_screen.h"
#include "platform/sdl/x11_motif_hints.h"
#include "platform/software/ole_colour.h"
#include "platform/software/wide_text.h"
#include "platform/sdl/x11_host_window.h"

namespace {

// Rows are width * 4 bytes because each pixel is one 32-bit ARGB word: a 32-pixel-wide icon has
// 128-byte rows. An absent or empty icon, or a surface SDL cannot make, leaves the window's icon
// unset.
void SetIcon(SDL_Window* window, const platform::FormIcon& icon) {
  if (icon.argb == nullptr || icon.width <= 0 || icon.height <= 0) {
    return;
  }
  // SDL copies the pixels; it only reads them here.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(icon.argb), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
}

// The device context's present hook: the rectangle's pixels to the screen.
void PresentOnWindow(HDC__& dc, int x, int y, int width, int height) {
  const auto& impl = *static_cast<const platform::Form::Impl*>(dc.owner);
  if (impl.handle.window == nullptr) {
    return;
  }
  // When this image exists the device context draws into it, so the SDL window surface is not
  // involved.
  if (impl.x11Image != nullptr) {
    impl.x11Image->Put(x, y, width, height);
    return;
  }
  SDL_Rect rect{x, y, width, height};
  if (impl.shadow != nullptr) {
    SDL_Surface* screen = SDL_GetWindowSurface(impl.handle.window);
    if (screen == nullptr) {
      return;
    }
    // The blit overwrites its destination rectangle with the clipped one, so it gets a copy and
    // rect stays intact for the update.
    SDL_Rect target = rect;
    SDL_BlitSurface(impl.shadow, &rect, screen, &target);
  }
  SDL_UpdateWindowSurfaceRects(impl.handle.window, &rect, 1);
}

// The device context's before-draw hook on the X11 image: the server must
// have finished reading it.
void WaitForTheImage(HDC__& dc) {
  const auto& impl = *static_cast<const platform::Form::Impl*>(dc.owner);
  if (impl.x11Image != nullptr) {
    impl.x11Image->WaitUntilIdle();
  }
}

}  // namespace

namespace {

// The whole desktop: the union of every display's bounds.
SDL_Rect DesktopBounds() {
  SDL_Rect all{0, 0, 0, 0};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0) {
      // An empty rectangle adds nothing to a union, so the first display replaces the initial
      // zeros. Displays of 1920x1080 at (0,0) and 1280x1024 at (1920,0) give 3200x1080.
      SDL_UnionRect(&all, &bounds, &all);
    }
  }
  return all;
}

}  // namespace

// After a failure to adopt the host: whether it has gone since it was
// found, which ends the program as its going later does (said so, status 0).
bool platform::Form::Impl::HostWentAway() {
  hostGone = sdl::X11HostGone();
  if (hostGone) {
    sdl::ReportX11HostGone();
  }
  return hostGone;
}

bool platform::Form::Impl::CreateWindow() {
  const FormProperties& properties = form.Properties();
  SDL_Window* window = nullptr;
  if (properties.placement == Placement::Host || properties.placement == Placement::Desktop) {
    if (!sdl::IsX11()) {
      // Only X11 has a root window and windows of other programs to draw in.
      software::ReportError(properties.placement == Placement::Desktop
                           ? "cannot draw on the root window: the %s video driver has none (try --window or --fullscreen)"
                           : "cannot draw in another program's window on the %s video driver",
                       SDL_GetCurrentVideoDriver());
      return false;
    }
    const std::uintptr_t id =
        properties.placement == Placement::Desktop ? sdl::X11RootWindow() : properties.hostWindow;
    if (const std::string problem = sdl::X11HostProblem(id); !problem.empty()) {
      software::ReportError("cannot draw in the window: %s", problem.c_str());
      return false;
    }
    sdl::ExpectX11Host(id);
    window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
    if (window == nullptr) {
      if (HostWentAway()) {
        return false;
      }
      software::ReportError("cannot draw in the window: %s", SDL_GetError());
      return false;
    }
    foreign = true;
    sdl::WatchX11Host(window, id);
    SDL_GetWindowSize(window, &clientWidth, &clientHeight);
  } else {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!properties.showInTaskbar) {
      flags |= SDL_WINDOW_SKIP_TASKBAR;
    }
    const std::string caption = software::WideToUtf8(properties.caption);
    if (properties.placement == Placement::FullScreen) {
      const SDL_Rect desktop = DesktopBounds();
      clientWidth = desktop.w;
      clientHeight = desktop.h;
      flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
      // On X11 a window of the desktop's size and place, marked full screen
      // for a window manager: SDL's full-screen mode would wait at showing
      // for a window manager's answer. Elsewhere the display system's own.
      if (!sdl::IsX11()) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      }
      window = SDL_CreateWindow(caption.c_str(), desktop.x, desktop.y, clientWidth, clientHeight, flags);
      if (window != nullptr && sdl::IsX11()) {
        sdl::AskForFullScreen(window);
      }
    } else {
      // Twips become pixels at the X desktop's DPI.
      const double dpi = sdl::IsX11() ? sdl::X11DesktopDpi() : kStandardDpi;
      clientWidth = TwipsToPixels(properties.clientWidthTwips, dpi);
      clientHeight = TwipsToPixels(properties.clientHeightTwips, dpi);
      const int position = properties.centreOnScreen ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
      window = SDL_CreateWindow(caption.c_str(), position, position, clientWidth, clientHeight, flags);
    }
    if (window == nullptr) {
      software::ReportError("cannot create the window: %s", SDL_GetError());
      return false;
    }
  }
  handle.window = window;
  dc.presentHook = PresentOnWindow;
  dc.owner = this;
  dc.background = software::OleColourToPixel(properties.backColor);
  if (properties.icon != nullptr && !foreign) {
    SetIcon(window, *properties.icon);
  }
  if (!AttachSurface()) {
    if (foreign && HostWentAway()) {
      DestroyWindow();
      return false;
    }
    software::ReportError("cannot draw into the window: %s", SDL_GetError());
    DestroyWindow();
    return false;
  }
  // After the surface exists: making it may replace the X window.
  if (properties.placement == Placement::Window) {
    sdl::ApplyMotifHints(window, sdl::MotifHintsFor(properties));
  }
  loaded = true;
  return true;
}

// For Placement::Window, or when the size is unchanged, this only fetches the pixels again.
// Otherwise the buffers of the old size are dropped and remade before Form_Resize runs, so that
// the handler sees the new size.
void platform::Form::Impl::Resized(int width, int height) {
  if (form.Properties().placement == Placement::Window || (width == clientWidth && height == clientHeight)) {
    AttachSurface();
    return;
  }
  clientWidth = width;
  clientHeight = height;
  // The shared-memory image is remade at the new size.
  if (x11Image != nullptr) {
    x11Image.reset();
    // Lets AttachSurface try again. Where no image could be made before, the flag stays set and
    // drawing goes on through the window surface.
    x11ImageTried = false;
  }
  if (shadow != nullptr) {
    SDL_FreeSurface(shadow);
    shadow = nullptr;
  }
  AttachSurface();
  form.Form_Resize();
}

bool platform::Form::Impl::AttachSurface() {
  if (!x11ImageTried) {
    x11ImageTried = true;
    x11Image = sdl::X11ShmImage::Create(handle.window, clientWidth, clientHeight);
  }
  if (x11Image != nullptr) {
    dc.pixels = x11Image->Pixels();
    dc.pitch = x11Image->Pitch();
    dc.width = x11Image->Width();
    dc.height = x11Image->Height();
    dc.beforeDrawHook = WaitForTheImage;
    return true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(handle.window);
  if (surface == nullptr) {
    return false;
  }
  dc.width = std::min(clientWidth, surface->w);
  dc.height = std::min(clientHeight, surface->h);
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    // Bytes blue, green, red, unused: draw straight into the window surface.
    if (shadow != nullptr) {
      SDL_FreeSurface(shadow);
      shadow = nullptr;
    }
    dc.pixels = static_cast<std::byte*>(surface->pixels);
    dc.pitch = surface->pitch;
    return true;
  }
  if (shadow == nullptr) {
    shadow = SDL_CreateRGBSurfaceWithFormat(0, clientWidth, clientHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (shadow == nullptr) {
      return false;
    }
    SDL_SetSurfaceBlendMode(shadow, SDL_BLENDMODE_NONE);
  }
  dc.pixels = static_cast<std::byte*>(shadow->pixels);
  dc.pitch = shadow->pitch;
  return true;
}

void platform::Form::Impl::ShowBackground() {
  AttachSurface();
  dc.Clear();
}

void platform::Form::Impl::DestroyWindow() {
  dc.pixels = nullptr;
  dc.pitch = 0;
  dc.width = 0;
  dc.height = 0;
  dc.presentHook = nullptr;
  dc.beforeDrawHook = nullptr;
  // Before its window: the image waits for its last put to complete.
  x11Image.reset();
  if (shadow != nullptr) {
    SDL_FreeSurface(shadow);
    shadow = nullptr;
  }
  if (handle.window != nullptr) {
    SDL_DestroyWindow(handle.window);
    handle.window = nullptr;
  }
}
