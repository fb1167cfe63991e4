/*
 * Turns the key codes a Wayland keyboard sends into virtual-key codes in two steps: xkbcommon
 * finds the key symbol under the current keymap and modifier state, and a fixed table maps that
 * symbol to a code. Until Load has compiled a keymap, every key gives 0. Each successful Load
 * starts a fresh modifier state, which later Modifiers calls bring up to date.
 */
#include "platform/wayland/key_map.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/software/virtual_keys.h"

namespace platform::wayland {

int VirtualKeyFromKeysym(std::uint32_t keysym) {
  using software::NamedKey;
  using software::VirtualKey;
  // Both cases of a letter share one code, so Shift or Caps Lock does not change it: XKB_KEY_c and
  // XKB_KEY_C both pass 2.
  if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) {
    return software::VirtualKeyOfLetter(static_cast<int>(keysym - XKB_KEY_a));
  }
  if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) {
    return software::VirtualKeyOfLetter(static_cast<int>(keysym - XKB_KEY_A));
  }
  if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) {
    return software::VirtualKeyOfDigit(static_cast<int>(keysym - XKB_KEY_0));
  }
  // Function keys count from 1, letters and digits from 0: XKB_KEY_F5 lies 4 past F1 and passes 5.
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) {
    return software::VirtualKeyOfFunction(1 + static_cast<int>(keysym - XKB_KEY_F1));
  }
  switch (keysym) {
    case XKB_KEY_BackSpace: return VirtualKey(NamedKey::Backspace);
    case XKB_KEY_Tab: return VirtualKey(NamedKey::Tab);
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: return VirtualKey(NamedKey::Return);
    case XKB_KEY_Shift_L: case XKB_KEY_Shift_R: return VirtualKey(NamedKey::Shift);
    case XKB_KEY_Control_L: case XKB_KEY_Control_R: return VirtualKey(NamedKey::Control);
    case XKB_KEY_Alt_L: case XKB_KEY_Alt_R: return VirtualKey(NamedKey::Alt);
    case XKB_KEY_Pause: return VirtualKey(NamedKey::Pause);
    case XKB_KEY_Escape: return VirtualKey(NamedKey::Escape);
    case XKB_KEY_space: return VirtualKey(NamedKey::Space);
    case XKB_KEY_Page_Up: return VirtualKey(NamedKey::PageUp);
    case XKB_KEY_Page_Down: return VirtualKey(NamedKey::PageDown);
    case XKB_KEY_End: return VirtualKey(NamedKey::End);
    case XKB_KEY_Home: return VirtualKey(NamedKey::Home);
    case XKB_KEY_Left: return VirtualKey(NamedKey::Left);
    case XKB_KEY_Up: return VirtualKey(NamedKey::Up);
    case XKB_KEY_Right: return VirtualKey(NamedKey::Right);
    case XKB_KEY_Down: return VirtualKey(NamedKey::Down);
    case XKB_KEY_Insert: return VirtualKey(NamedKey::Insert);
    case XKB_KEY_Delete: return VirtualKey(NamedKey::Delete);
    default: return 0;
  }
}

KeyMap::KeyMap() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

KeyMap::~KeyMap() {
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

void KeyMap::Load(int fd, std::uint32_t size) {
  // mmap rejects a zero length, so size 0 goes straight to the failure value.
  void* text = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  // A mapping outlives its descriptor, so one close here serves success and failure alike.
  close(fd);
  // The old keymap goes even when the new one fails; the null pointers then make VirtualKeyOf
  // return 0.
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
  if (text == MAP_FAILED || context_ == nullptr) {
    return;
  }
  // The text may end with its terminating zero: the length leaves it out.
  const char* chars = static_cast<const char*>(text);
  std::size_t length = size;
  while (length > 0 && chars[length - 1] == '\0') --length;
  keymap_ = xkb_keymap_new_from_buffer(context_, chars, length, XKB_KEYMAP_FORMAT_TEXT_V1,
                                       XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (keymap_ != nullptr) {
    state_ = xkb_state_new(keymap_);
  }
}

void KeyMap::Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  if (state_ != nullptr) {
    xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
  }
}

// With a US layout and no modifiers, evdev key 30 becomes XKB key 38, whose symbol a gives letter
// index 0.
int KeyMap::VirtualKeyOf(std::uint32_t key) const {
  if (state_ == nullptr) {
    return 0;
  }
  // XKB numbers keys 8 above evdev.
  return VirtualKeyFromKeysym(xkb_state_key_get_one_sym(state_, key + 8));
}

}  // namespace platform::wayland
