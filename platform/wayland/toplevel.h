#pragma once

// A form's window on Wayland: a wl_surface in an xdg_toplevel with its
// title, application id, decoration and size requests, and a viewport where
// the output's scale is fractional. While it is shown the desktop does not
// go idle (its screen saver does not start), as for a window of SDL's.
// Backend-internal.

#include <cstdint>
#include <string>

struct wl_surface;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct wl_array;
struct zwp_idle_inhibitor_v1;
struct zxdg_toplevel_decoration_v1;

namespace platform::wayland {

class WaylandDisplay;

class Toplevel {
 public:
  struct Request {
    std::string title;
    std::string appId;
    bool fullScreen = false;
    // A frame drawn by the compositor (a full-screen window has none).
    bool framed = true;
    // A fixed window's size in points, asked as its minimum and maximum;
    // 0 x 0 for a window that takes what the compositor gives.
    int fixedWidth = 0;
    int fixedHeight = 0;
  };

  Toplevel(WaylandDisplay& display, const Request& request);
  ~Toplevel();
  Toplevel(const Toplevel&) = delete;
  Toplevel& operator=(const Toplevel&) = delete;

  // Waits until the compositor has configured the window for the first
  // time; false when the connection fails first.
  bool WaitForConfigure();

  void SetTitle(const std::string& title);
  // Where the buffer is not the window's points times an integer scale: the
  // buffer's `width` x `height` pixels are shown on `pointsWide` x
  // `pointsHigh` points.
  void MapBuffer(int width, int height, int pointsWide, int pointsHigh);

  wl_surface* surface() const { return surface_; }
  // The size the compositor asked for in its latest configure, in points;
  // 0 where it leaves it to the window.
  int ConfiguredWidth() const { return width_; }
  int ConfiguredHeight() const { return height_; }
  // Whether a configure since the last call asked for another size.
  bool TakeResize();
  // Whether the compositor asked the window to close (its close button).
  bool CloseRequested() const { return closeRequested_; }

 private:
  static void Configure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states);
  static void Close(void* data, xdg_toplevel*);
  static void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);

  WaylandDisplay& display_;
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  zwp_idle_inhibitor_v1* idle_ = nullptr;
  bool configured_ = false;
  bool closeRequested_ = false;
  bool resized_ = false;
  int pendingWidth_ = 0;
  int pendingHeight_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform::wayland
