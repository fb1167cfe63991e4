#pragma once

// The pointer's image over a form's window: the arrow of the desktop's
// cursor theme (XCURSOR_THEME and XCURSOR_SIZE, as other programs read
// them; libwayland-cursor's own arrow where no theme is installed), at the
// output's integer scale. Backend-internal.

#include <cstdint>

struct wl_cursor_image;
struct wl_cursor_theme;
struct wl_pointer;
struct wl_surface;

namespace platform::wayland {

class WaylandDisplay;

class PointerImage {
 public:
  explicit PointerImage(WaylandDisplay& display);
  ~PointerImage();
  PointerImage(const PointerImage&) = delete;
  PointerImage& operator=(const PointerImage&) = delete;

  // Shows the arrow for `pointer`, which entered the window with `serial`.
  void Show(wl_pointer* pointer, std::uint32_t serial);

 private:
  WaylandDisplay& display_;
  wl_cursor_theme* theme_ = nullptr;
  wl_cursor_image* image_ = nullptr;
  wl_surface* surface_ = nullptr;
  int scale_ = 1;
};

}  // namespace platform::wayland
