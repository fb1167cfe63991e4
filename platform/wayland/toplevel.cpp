/*
 * Builds one xdg_toplevel window on a WaylandDisplay and keeps what the compositor says about its
 * size and closing. The constructor sends the requests and an empty commit; the owner then calls
 * WaitForConfigure, which dispatches events until the first configure is in. The static callbacks
 * run only while events are dispatched, and they record state that the owner polls through
 * TakeResize, CloseRequested and the configured sizes.
 */
#include "platform/wayland/toplevel.h"

#include <wayland-client.h>

#include "platform/wayland/wayland_display.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

Toplevel::Toplevel(WaylandDisplay& display, const Request& request) : display_(display) {
  surface_ = wl_compositor_create_surface(display.compositor());
  xdgSurface_ = xdg_wm_base_get_xdg_surface(display.wmBase(), surface_);
  // libwayland keeps the pointer to a listener table rather than a copy, so the tables are static.
  // `this` is the callbacks' data, which is why the object must stay at one address.
  static const xdg_surface_listener kSurface{SurfaceConfigure};
  xdg_surface_add_listener(xdgSurface_, &kSurface, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  // Bound at version 1: the later events never come.
  static const xdg_toplevel_listener kToplevel{
      Configure, Close, [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
      [](void*, xdg_toplevel*, wl_array*) {}};
  xdg_toplevel_add_listener(toplevel_, &kToplevel, this);
  xdg_toplevel_set_app_id(toplevel_, request.appId.c_str());
  xdg_toplevel_set_title(toplevel_, request.title.c_str());
  // Equal minimum and maximum sizes ask for a window the user cannot resize; both dimensions must
  // be positive for this.
  if (request.fixedWidth > 0 && request.fixedHeight > 0) {
    xdg_toplevel_set_min_size(toplevel_, request.fixedWidth, request.fixedHeight);
    xdg_toplevel_set_max_size(toplevel_, request.fixedWidth, request.fixedHeight);
  }
  if (request.fullScreen) {
    // A null output is allowed here and leaves the choice of screen to the compositor.
    xdg_toplevel_set_fullscreen(toplevel_, display.output());
  }
  if (display.decorations() != nullptr) {
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(display.decorations(), toplevel_);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, request.framed ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                                     : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
  }
  if (display.idleInhibitor() != nullptr) {
    idle_ = zwp_idle_inhibit_manager_v1_create_inhibitor(display.idleInhibitor(), surface_);
  }
  // The first commit, with no buffer, asks for the first configure.
  wl_surface_commit(surface_);
}

// Objects go before what they were made from: the decoration before its toplevel, the toplevel
// before its xdg_surface, and that before the wl_surface. Another order is a protocol error.
Toplevel::~Toplevel() {
  if (idle_ != nullptr) zwp_idle_inhibitor_v1_destroy(idle_);
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
}

bool Toplevel::WaitForConfigure() {
  while (!configured_) {
    if (wl_display_dispatch(display_.display()) < 0) {
      return false;
    }
  }
  return true;
}

void Toplevel::SetTitle(const std::string& title) { xdg_toplevel_set_title(toplevel_, title.c_str()); }

void Toplevel::MapBuffer(int width, int height, int pointsWide, int pointsHigh) {
  if (display_.viewporter() == nullptr) {
    return;
  }
  // A surface may have only one viewport, so the first is kept and later calls just change its
  // rectangles. They take effect with the next commit of the surface.
  if (viewport_ == nullptr) {
    viewport_ = wp_viewporter_get_viewport(display_.viewporter(), surface_);
  }
  wp_viewport_set_source(viewport_, 0, 0, wl_fixed_from_int(width), wl_fixed_from_int(height));
  wp_viewport_set_destination(viewport_, pointsWide, pointsHigh);
}

bool Toplevel::TakeResize() {
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

// The size is only pending here; the xdg_surface configure that ends the sequence makes it
// current.
void Toplevel::Configure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
  auto& self = *static_cast<Toplevel*>(data);
  self.pendingWidth_ = width;
  self.pendingHeight_ = height;
}

void Toplevel::Close(void* data, xdg_toplevel*) { static_cast<Toplevel*>(data)->closeRequested_ = true; }

void Toplevel::SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto& self = *static_cast<Toplevel*>(data);
  xdg_surface_ack_configure(surface, serial);
  // The first configure sets the starting size and is not a resize. The flag stays set until
  // TakeResize, even if a later configure returns to the old size.
  if (self.configured_ && (self.pendingWidth_ != self.width_ || self.pendingHeight_ != self.height_)) {
    self.resized_ = true;
  }
  self.width_ = self.pendingWidth_;
  self.height_ = self.pendingHeight_;
  self.configured_ = true;
}

}  // namespace platform::wayland
