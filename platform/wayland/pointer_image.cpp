/*
 * Prepares the arrow once, in the constructor, as a committed surface that Show then hands to the
 * pointer on each call. When the theme, the arrow or its buffer cannot be had, surface_ stays null
 * and Show does nothing.
 */
#include "platform/wayland/pointer_image.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <cstdlib>

#include "platform/wayland/wayland_display.h"

namespace platform::wayland {

namespace {

constexpr int kDefaultSize = 24;

int CursorSize() {
  const char* size = std::getenv("XCURSOR_SIZE");
  const int given = size != nullptr ? std::atoi(size) : 0;
  // Unset, non-numeric, non-positive or above 256 gives the default: "48" stays 48, "300" becomes
  // 24.
  return given > 0 && given <= 256 ? given : kDefaultSize;
}

}  // namespace

PointerImage::PointerImage(WaylandDisplay& display) : display_(display), scale_(display.IntegerScale()) {
  theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), CursorSize() * scale_, display.shm());
  if (theme_ == nullptr) {
    return;
  }
  wl_cursor* arrow = wl_cursor_theme_get_cursor(theme_, "left_ptr");
  if (arrow == nullptr) {
    arrow = wl_cursor_theme_get_cursor(theme_, "default");
  }
  if (arrow == nullptr || arrow->image_count == 0) {
    return;
  }
  image_ = arrow->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image_);
  if (buffer == nullptr) {
    image_ = nullptr;
    return;
  }
  surface_ = wl_compositor_create_surface(display.compositor());
  wl_surface_set_buffer_scale(surface_, scale_);
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(surface_);
}

PointerImage::~PointerImage() {
  // The surface goes first, since the buffer attached to it belongs to the theme.
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  if (theme_ != nullptr) wl_cursor_theme_destroy(theme_);
}

void PointerImage::Show(wl_pointer* pointer, std::uint32_t serial) {
  if (surface_ == nullptr) {
    return;
  }
  // The hotspot is in image pixels but the request takes surface units: 9 at scale 2 becomes 4.
  wl_pointer_set_cursor(pointer, serial, surface_, static_cast<std::int32_t>(image_->hotspot_x) / scale_,
                        static_cast<std::int32_t>(image_->hotspot_y) / scale_);
}

}  // namespace platform::wayland
