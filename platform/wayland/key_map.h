#pragma once

// The keyboard on Wayland: the compositor's keymap compiled with
// xkbcommon, its modifier state, and the virtual-key code a form's KeyDown
// gives for a key. Backend-internal.

#include <cstdint>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace platform::wayland {

// The virtual-key code of an XKB key symbol; 0 for keys without one.
int VirtualKeyFromKeysym(std::uint32_t keysym);

class KeyMap {
 public:
  KeyMap();
  ~KeyMap();
  KeyMap(const KeyMap&) = delete;
  KeyMap& operator=(const KeyMap&) = delete;

  // A keymap in the XKB text format, `size` bytes at `fd` (which it closes);
  // a keymap it cannot read leaves the keys without codes.
  void Load(int fd, std::uint32_t size);
  void Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
  // The virtual-key code of the evdev key code that wl_keyboard names.
  int VirtualKeyOf(std::uint32_t key) const;

 private:
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

}  // namespace platform::wayland
