/*
 * Listens to the seat's pointer and keyboard and queues what they report in events_, which Take
 * empties. Capabilities creates and destroys the two devices as the seat gains or loses them, and
 * the static handlers get their SeatInput back through the listener's data pointer. Enter and
 * Motion keep the last position, which button, wheel and leave events reuse because Wayland sends
 * none with them. Keymap and Modifiers queue nothing; they feed keyMap_, which Key asks for the
 * code of each press.
 */
#include "platform/wayland/seat_input.h"

#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <utility>

#include "platform/wayland/wayland_display.h"

namespace platform::wayland {

SeatInput::SeatInput(WaylandDisplay& display, wl_surface* surface, bool hidePointer)
    : display_(display), seat_(display.seat()), surface_(surface), hidePointer_(hidePointer), image_(display) {
  if (seat_ != nullptr) {
    // Capabilities the display already knows are applied directly; the callback then brings later
    // changes.
    Capabilities(display.SeatCapabilities());
    display.OnSeatCapabilities([this](std::uint32_t capabilities) { Capabilities(capabilities); });
  }
}

SeatInput::~SeatInput() {
  // The callback captures this, so it must be gone before the object is.
  display_.OnSeatCapabilities(nullptr);
  if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
}

// Leaves the queue empty, so each event is handed out once.
std::vector<InputEvent> SeatInput::Take() { return std::exchange(events_, {}); }

// A repeated announcement changes nothing: a device is made only when absent and destroyed only
// when present.
void SeatInput::Capabilities(std::uint32_t capabilities) {
  SeatInput& self = *this;
  wl_seat* const seat = seat_;
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (pointer && self.pointer_ == nullptr) {
    self.pointer_ = wl_seat_get_pointer(seat);
    // libwayland keeps the listener's address, not a copy, hence the static. Events without a use
    // here still get an empty function, since libwayland aborts on a null entry when its event
    // arrives.
    static const wl_pointer_listener kPointer{
        Enter, Leave, Motion, Button, Axis,
        [](void*, wl_pointer*) {},
        [](void*, wl_pointer*, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {}};
    wl_pointer_add_listener(self.pointer_, &kPointer, &self);
  } else if (!pointer && self.pointer_ != nullptr) {
    wl_pointer_destroy(self.pointer_);
    self.pointer_ = nullptr;
  }
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (keyboard && self.keyboard_ == nullptr) {
    self.keyboard_ = wl_seat_get_keyboard(seat);
    static const wl_keyboard_listener kKeyboard{
        Keymap, [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}, KeyboardLeave, Key, Modifiers,
        [](void*, wl_keyboard*, std::int32_t, std::int32_t) {}};
    wl_keyboard_add_listener(self.keyboard_, &kKeyboard, &self);
  } else if (!keyboard && self.keyboard_ != nullptr) {
    wl_keyboard_destroy(self.keyboard_);
    self.keyboard_ = nullptr;
  }
}

void SeatInput::Enter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, std::int32_t x,
                      std::int32_t y) {
  auto& self = *static_cast<SeatInput*>(data);
  if (surface != self.surface_) {
    return;
  }
  if (self.hidePointer_) {
    // A null surface hides the pointer; the compositor honours the request only with the serial of
    // the latest enter.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  } else {
    self.image_.Show(pointer, serial);
  }
  self.over_ = true;
  // Wayland's fixed-point numbers carry 8 fraction bits: 2688 becomes 10.5.
  self.x_ = wl_fixed_to_double(x);
  self.y_ = wl_fixed_to_double(y);
  self.events_.push_back({InputEvent::Kind::PointerEntered, self.x_, self.y_});
}

void SeatInput::Leave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
  auto& self = *static_cast<SeatInput*>(data);
  if (surface != self.surface_) {
    return;
  }
  self.over_ = false;
  InputEvent left{InputEvent::Kind::PointerLeft, self.x_, self.y_};
  left.buttonHeld = self.leftHeld_;
  self.events_.push_back(left);
}

void SeatInput::Motion(void* data, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y) {
  auto& self = *static_cast<SeatInput*>(data);
  self.x_ = wl_fixed_to_double(x);
  self.y_ = wl_fixed_to_double(y);
  self.events_.push_back({InputEvent::Kind::PointerMoved, self.x_, self.y_});
}

void SeatInput::Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t button,
                       std::uint32_t state) {
  auto& self = *static_cast<SeatInput*>(data);
  const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
  // Other buttons queue their presses only and leave leftHeld_ untouched.
  if (button != BTN_LEFT) {
    if (pressed) self.events_.push_back({InputEvent::Kind::OtherPressed, self.x_, self.y_, time});
    return;
  }
  self.leftHeld_ = pressed;
  InputEvent event{pressed ? InputEvent::Kind::LeftPressed : InputEvent::Kind::LeftReleased, self.x_, self.y_, time};
  // Held since a press over the window, the pointer keeps reporting to it
  // (with positions outside it) until the release.
  event.buttonHeld = self.over_;
  self.events_.push_back(event);
}

// Each axis event becomes one Wheel, whatever its direction or distance.
void SeatInput::Axis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::int32_t) {
  auto& self = *static_cast<SeatInput*>(data);
  self.events_.push_back({InputEvent::Kind::Wheel, self.x_, self.y_});
}

void SeatInput::Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  auto& self = *static_cast<SeatInput*>(data);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    // The received descriptor must be closed on both paths: here, or inside Load. A keymap loaded
    // earlier stays in use.
    close(fd);
    return;
  }
  self.keyMap_.Load(fd, size);
}

void SeatInput::KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
  auto& self = *static_cast<SeatInput*>(data);
  if (surface == self.surface_) {
    self.events_.push_back({InputEvent::Kind::FocusLost});
  }
}

void SeatInput::Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
  auto& self = *static_cast<SeatInput*>(data);
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
    InputEvent event{InputEvent::Kind::Key};
    // A key without a code is still queued, with key 0; releases queue nothing.
    event.key = self.keyMap_.VirtualKeyOf(key);
    self.events_.push_back(event);
  }
}

void SeatInput::Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                          std::uint32_t locked, std::uint32_t group) {
  // This must reach the key map before the next Key, as a key's symbol depends on modifiers and
  // layout group.
  static_cast<SeatInput*>(data)->keyMap_.Modifiers(depressed, latched, locked, group);
}

}  // namespace platform::wayland
