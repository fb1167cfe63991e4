#pragma once

#include "platform/form.h"

namespace platform::sdl {

// Runs the form in a window on the display (X11 or Wayland), as
// platform::Run describes; backend_choice.cpp calls it when the command
// line does not ask for the terminal.
int RunOnDisplay(Form& form);

}  // namespace platform::sdl
