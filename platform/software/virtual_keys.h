#pragma once

// The Windows virtual-key codes that a form's KeyDown event gives, for the
// backends that translate another system's keys: one table of the named
// keys, and the runs of letters, digits and function keys. Each backend
// maps its own key symbols onto these.

namespace platform::software {

enum class NamedKey {
  Backspace, Tab, Return, Shift, Control, Alt, Pause, Escape, Space,
  PageUp, PageDown, End, Home, Left, Up, Right, Down, Insert, Delete,
};

constexpr int VirtualKey(NamedKey key) {
  switch (key) {
    case NamedKey::Backspace: return 0x08;
    case NamedKey::Tab: return 0x09;
    case NamedKey::Return: return 0x0D;
    case NamedKey::Shift: return 0x10;
    case NamedKey::Control: return 0x11;
    case NamedKey::Alt: return 0x12;
    case NamedKey::Pause: return 0x13;
    case NamedKey::Escape: return 0x1B;
    case NamedKey::Space: return 0x20;
    case NamedKey::PageUp: return 0x21;
    case NamedKey::PageDown: return 0x22;
    case NamedKey::End: return 0x23;
    case NamedKey::Home: return 0x24;
    case NamedKey::Left: return 0x25;
    case NamedKey::Up: return 0x26;
    case NamedKey::Right: return 0x27;
    case NamedKey::Down: return 0x28;
    case NamedKey::Insert: return 0x2D;
    case NamedKey::Delete: return 0x2E;
  }
  return 0;
}

// The n-th letter (0 for A), digit (0 for 0) or function key (1 for F1, up
// to F12).
constexpr int VirtualKeyOfLetter(int n) { return 'A' + n; }
constexpr int VirtualKeyOfDigit(int n) { return '0' + n; }
constexpr int VirtualKeyOfFunction(int n) { return 0x70 + (n - 1); }

}  // namespace platform::software
