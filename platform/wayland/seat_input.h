#pragma once

// The seat's pointer and keyboard on a form's window, turned into events in
// arrival order that the form's loop takes after each dispatch, so that no
// handler runs inside libwayland's. Positions are in points of the window.
// Backend-internal.

#include <cstdint>
#include <vector>

#include "platform/wayland/key_map.h"
#include "platform/wayland/pointer_image.h"

struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_surface;

namespace platform::wayland {

class WaylandDisplay;

struct InputEvent {
  enum class Kind {
    PointerEntered,  // the pointer came over the window, at x, y
    PointerMoved,    // to x, y
    PointerLeft,     // buttonHeld: the left button was down as it left
    LeftPressed,     // the left button, at x, y, `time` in milliseconds
    LeftReleased,    // over: where the pointer is (x, y) lies in the window
    OtherPressed,    // another button
    Wheel,
    Key,             // a key went down: its virtual-key code in `key`
    FocusLost,       // the keyboard left the window
  };
  Kind kind;
  double x = 0;
  double y = 0;
  std::uint32_t time = 0;
  int key = 0;
  bool buttonHeld = false;
};

class SeatInput {
 public:
  // Input on `surface` from the display's seat (none where it has none).
  // `hidePointer`: no pointer image over the window.
  SeatInput(WaylandDisplay& display, wl_surface* surface, bool hidePointer);
  ~SeatInput();
  SeatInput(const SeatInput&) = delete;
  SeatInput& operator=(const SeatInput&) = delete;

  // The events since the last call.
  std::vector<InputEvent> Take();
  bool Pending() const { return !events_.empty(); }

 private:
  void Capabilities(std::uint32_t capabilities);
  static void Enter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, std::int32_t x,
                    std::int32_t y);
  static void Leave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface);
  static void Motion(void* data, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y);
  static void Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t button,
                     std::uint32_t state);
  static void Axis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::int32_t);
  static void Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size);
  static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface);
  static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state);
  static void Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                        std::uint32_t locked, std::uint32_t group);

  WaylandDisplay& display_;
  wl_seat* seat_;
  wl_surface* surface_;
  bool hidePointer_;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  KeyMap keyMap_;
  PointerImage image_;
  bool over_ = false;      // the pointer is over the window
  bool leftHeld_ = false;  // the left button is down (pressed over the window)
  double x_ = 0;
  double y_ = 0;
  std::vector<InputEvent> events_;
};

}  // namespace platform::wayland
