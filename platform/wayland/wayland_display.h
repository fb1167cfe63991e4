#pragma once

// The connection to the compositor and the globals a form's window needs:
// wl_compositor, wl_shm, xdg_wm_base (answering its pings), wl_seat, the
// first wl_output with its scale and, through xdg-output, its size in
// points, wp_viewporter, the decoration manager and the idle inhibitor
// manager where offered.
// Backend-internal.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/wayland/window_geometry.h"

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wp_viewporter;
struct xdg_wm_base;
struct zwp_idle_inhibit_manager_v1;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace platform::wayland {

class WaylandDisplay {
 public:
  // Connects to the compositor that WAYLAND_DISPLAY names and learns its
  // globals; null when none answers.
  static std::unique_ptr<WaylandDisplay> Connect();
  ~WaylandDisplay();
  WaylandDisplay(const WaylandDisplay&) = delete;
  WaylandDisplay& operator=(const WaylandDisplay&) = delete;

  // What the window cannot do without; empty when everything is there.
  std::string Missing() const;

  // The output's scale as a window's pixels per point: the integer scale of
  // wl_output, or, where xdg-output gives the output's size in points, a
  // viewport can map a buffer and that is not the integer scale (a
  // fractional scale such as sway's 1.5), the output's pixels over its
  // points, across and down; and its size in points.
  OutputScale Output() const;
  int IntegerScale() const { return outputScale_; }

  // Whether the connection has failed (the compositor went away, or a
  // protocol error).
  bool Lost() const;
  // The compositor's name as WAYLAND_DISPLAY gives it (wayland-0 by default).
  static std::string Name();

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_shm* shm() const { return shm_; }
  xdg_wm_base* wmBase() const { return wmBase_; }
  wl_seat* seat() const { return seat_; }
  wl_output* output() const { return output_; }
  wp_viewporter* viewporter() const { return viewporter_; }
  zxdg_decoration_manager_v1* decorations() const { return decorations_; }
  zwp_idle_inhibit_manager_v1* idleInhibitor() const { return idleInhibitor_; }

  // The seat's capabilities (WL_SEAT_CAPABILITY_*) as last announced, and
  // whom to tell of each new announcement.
  std::uint32_t SeatCapabilities() const { return seatCapabilities_; }
  void OnSeatCapabilities(std::function<void(std::uint32_t)> listener) { seatListener_ = std::move(listener); }

 private:
  explicit WaylandDisplay(wl_display* display) : display_(display) {}
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
  static void Capabilities(void* data, wl_seat*, std::uint32_t capabilities);
  static void Ping(void*, xdg_wm_base* base, std::uint32_t serial);
  static void ScaleAnnounced(void* data, wl_output*, std::int32_t factor);
  static void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                         std::int32_t refresh);
  static void LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::uint32_t seatCapabilities_ = 0;
  std::function<void(std::uint32_t)> seatListener_;
  wl_output* output_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  zxdg_decoration_manager_v1* decorations_ = nullptr;
  zwp_idle_inhibit_manager_v1* idleInhibitor_ = nullptr;
  zxdg_output_manager_v1* outputManager_ = nullptr;
  zxdg_output_v1* xdgOutput_ = nullptr;
  int outputScale_ = 1;
  int modeWidth_ = 0;
  int modeHeight_ = 0;
  int logicalWidth_ = 0;
  int logicalHeight_ = 0;
};

}  // namespace platform::wayland
