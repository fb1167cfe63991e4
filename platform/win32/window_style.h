#pragma once

#include "platform/form.h"

namespace platform::win32 {

// The window styles that give a form its border, caption buttons and
// taskbar entry.
struct WindowStyle {
  DWORD style = 0;
  DWORD exStyle = 0;
};

WindowStyle StyleFor(const FormProperties& properties);

// The brush that erases the client area: a system colour's own brush for an
// OLE system colour (0x800000nn), otherwise a new solid brush, which the
// caller deletes (`owned` tells which).
struct BackgroundBrush {
  HBRUSH brush = nullptr;
  bool owned = false;
};

BackgroundBrush BrushFor(std::uint32_t oleColour);

}  // namespace platform::win32
