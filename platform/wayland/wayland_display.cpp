/*
 * Opens the compositor connection, binds the globals it advertises and works out the output's
 * scale from its events. Connect makes two round trips: the first runs Global for each advertised
 * interface, the second collects what the bound objects then announce. The callbacks store their
 * values in the WaylandDisplay passed as data, and Output combines mode, integer scale and logical
 * size on request. A returned connection can still lack required globals or have failed, so
 * callers consult Missing and Lost. A Toplevel refers to this object and must be destroyed before
 * it.
 */
#include "platform/wayland/wayland_display.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

namespace {

// Binds at the lower of the two versions, as asking for more than the compositor offers is a
// protocol error. With 3 offered and 5 wanted, the object is version 3.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

// Fills listener slots whose events are not needed; libwayland aborts if an event arrives for a
// null slot.
void Ignore() {}

}  // namespace

std::unique_ptr<WaylandDisplay> WaylandDisplay::Connect() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    return nullptr;
  }
  // From here the unique_ptr owns the connection, so the destructor disconnects it. The heap
  // address also stays valid as the listeners' data after the pointer is returned.
  std::unique_ptr<WaylandDisplay> connection(new WaylandDisplay(display));
  connection->registry_ = wl_display_get_registry(display);
  static const wl_registry_listener kRegistry{Global, GlobalRemoved};
  wl_registry_add_listener(connection->registry_, &kRegistry, connection.get());
  // The globals, then what the output and its xdg-output say of themselves.
  wl_display_roundtrip(display);
  // Globals may be advertised in any order, so the xdg-output can only be requested once the first
  // round trip has had the chance to bind both the manager and the output.
  if (connection->outputManager_ != nullptr && connection->output_ != nullptr) {
    connection->xdgOutput_ = zxdg_output_manager_v1_get_xdg_output(connection->outputManager_, connection->output_);
    static const zxdg_output_v1_listener kXdgOutput{
        [](void*, zxdg_output_v1*, std::int32_t, std::int32_t) { Ignore(); }, LogicalSize,
        [](void*, zxdg_output_v1*) { Ignore(); }, [](void*, zxdg_output_v1*, const char*) { Ignore(); },
        [](void*, zxdg_output_v1*, const char*) { Ignore(); }};
    zxdg_output_v1_add_listener(connection->xdgOutput_, &kXdgOutput, connection.get());
  }
  // The binds and the xdg-output request went out after the first round trip's sync, so their
  // first events need this second one. Without it Output could still see the default scale and
  // zero sizes.
  wl_display_roundtrip(display);
  return connection;
}

void WaylandDisplay::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                            std::uint32_t version) {
  auto& self = *static_cast<WaylandDisplay*>(data);
  // Interfaces are matched by name. Each branch also requires its member to be null, so with
  // several seats or outputs the first advertised is used and the others stay unbound.
  const auto is = [interface](const wl_interface& wanted) { return std::strcmp(interface, wanted.name) == 0; };
  if (is(wl_compositor_interface) && self.compositor_ == nullptr) {
    self.compositor_ = Bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
  } else if (is(wl_shm_interface) && self.shm_ == nullptr) {
    self.shm_ = Bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
  } else if (is(xdg_wm_base_interface) && self.wmBase_ == nullptr) {
    self.wmBase_ = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
    static const xdg_wm_base_listener kWmBase{Ping};
    xdg_wm_base_add_listener(self.wmBase_, &kWmBase, &self);
  } else if (is(wl_seat_interface) && self.seat_ == nullptr) {
    // Version 5: pointer frames; the keyboard's repeat information (4) is
    // not used.
    self.seat_ = Bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
    static const wl_seat_listener kSeat{Capabilities, [](void*, wl_seat*, const char*) { Ignore(); }};
    wl_seat_add_listener(self.seat_, &kSeat, &self);
  } else if (is(wl_output_interface) && self.output_ == nullptr) {
    self.output_ = Bind<wl_output>(registry, name, wl_output_interface, version, 2);
    // The last two slots are for events newer than the version bound here.
    static const wl_output_listener kOutput{
        [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
           const char*, std::int32_t) { Ignore(); },
        OutputMode, [](void*, wl_output*) { Ignore(); }, ScaleAnnounced,
        [](void*, wl_output*, const char*) { Ignore(); }, [](void*, wl_output*, const char*) { Ignore(); }};
    wl_output_add_listener(self.output_, &kOutput, &self);
  } else if (is(zxdg_output_manager_v1_interface) && self.outputManager_ == nullptr) {
    self.outputManager_ = Bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, 3);
  } else if (is(wp_viewporter_interface) && self.viewporter_ == nullptr) {
    self.viewporter_ = Bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
  } else if (is(zxdg_decoration_manager_v1_interface) && self.decorations_ == nullptr) {
    self.decorations_ =
        Bind<zxdg_decoration_manager_v1>(registry, name, zxdg_decoration_manager_v1_interface, version, 1);
  } else if (is(zwp_idle_inhibit_manager_v1_interface) && self.idleInhibitor_ == nullptr) {
    self.idleInhibitor_ =
        Bind<zwp_idle_inhibit_manager_v1>(registry, name, zwp_idle_inhibit_manager_v1_interface, version, 1);
  }
}

// The first announcement can arrive inside Connect, before anyone could have registered a
// listener; the stored value lets a late listener catch up through SeatCapabilities.
void WaylandDisplay::Capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
  auto& self = *static_cast<WaylandDisplay*>(data);
  self.seatCapabilities_ = capabilities;
  if (self.seatListener_) self.seatListener_(capabilities);
}

// Answers only while events are being dispatched; a program that stops dispatching may be treated
// as unresponsive by the compositor.
void WaylandDisplay::Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

void WaylandDisplay::ScaleAnnounced(void* data, wl_output*, std::int32_t factor) {
  // Kept at 1 or more because Output divides by it.
  static_cast<WaylandDisplay*>(data)->outputScale_ = std::max(1, factor);
}

void WaylandDisplay::OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                                std::int32_t) {
  // An output may list several modes; only the current one gives its size in pixels.
  if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
    static_cast<WaylandDisplay*>(data)->modeWidth_ = width;
    static_cast<WaylandDisplay*>(data)->modeHeight_ = height;
  }
}

void WaylandDisplay::LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  static_cast<WaylandDisplay*>(data)->logicalWidth_ = width;
  static_cast<WaylandDisplay*>(data)->logicalHeight_ = height;
}

OutputScale WaylandDisplay::Output() const {
  OutputScale output;
  output.integer = outputScale_;
  output.across = outputScale_;
  output.down = outputScale_;
  // Without a logical size the points come from the mode: 3840 pixels at scale 2 are 1920 points.
  // If the mode is unknown too, the result is 0.
  output.pointsWide = logicalWidth_ > 0 ? logicalWidth_ : modeWidth_ / outputScale_;
  output.pointsHigh = logicalHeight_ > 0 ? logicalHeight_ : modeHeight_ / outputScale_;
  // A mode of 1920 pixels over 1280 points with integer scale 2 counts as fractional, since 1280 *
  // 2 is 2560, and gives 1920 / 1280 = 1.5 across. Without a viewporter the integer scale stays,
  // as such a buffer could not be mapped onto the window.
  const bool fractional = logicalWidth_ > 0 && logicalHeight_ > 0 && modeWidth_ > 0 && modeHeight_ > 0 &&
                          viewporter_ != nullptr && modeWidth_ != logicalWidth_ * outputScale_;
  if (fractional) {
    output.across = static_cast<double>(modeWidth_) / logicalWidth_;
    output.down = static_cast<double>(modeHeight_) / logicalHeight_;
  }
  return output;
}

// Reports only the first missing global. The seat, output, viewporter, decoration manager and idle
// inhibitor are not required.
std::string WaylandDisplay::Missing() const {
  if (compositor_ == nullptr) return "the compositor offers no wl_compositor";
  if (shm_ == nullptr) return "the compositor offers no shared memory (wl_shm)";
  if (wmBase_ == nullptr) return "the compositor offers no xdg_wm_base";
  return {};
}

bool WaylandDisplay::Lost() const { return wl_display_get_error(display_) != 0; }

// Gives a name for display only: Connect passes null and lets libwayland choose the socket itself.
// An empty variable counts as unset.
std::string WaylandDisplay::Name() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && *name != '\0' ? name : "wayland-0";
}

WaylandDisplay::~WaylandDisplay() {
  if (xdgOutput_ != nullptr) zxdg_output_v1_destroy(xdgOutput_);
  if (outputManager_ != nullptr) zxdg_output_manager_v1_destroy(outputManager_);
  if (idleInhibitor_ != nullptr) zwp_idle_inhibit_manager_v1_destroy(idleInhibitor_);
  if (decorations_ != nullptr) zxdg_decoration_manager_v1_destroy(decorations_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (output_ != nullptr) wl_output_destroy(output_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  // The destroy requests above are only queued; the flush sends them before the disconnect. On a
  // failed connection there is nobody to send them to.
  if (!Lost()) wl_display_flush(display_);
  wl_display_disconnect(display_);
}

}  // namespace platform::wayland
