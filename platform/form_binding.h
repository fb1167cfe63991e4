#pragma once

// What a backend chosen at run time (the terminal, our own Wayland window)
// needs of the form runtime that chose it: the form, and the runtime's
// state that Form's members read, lent for as long as the form runs there.

#include "platform/form.h"
#include "platform/software/device_context.h"

namespace platform {

struct FormBinding {
  Form& form;
  // The form's window handle, for its caption (SetWindowTextW).
  const void* window;
  HDC__& dc;
  int& clientWidth;
  int& clientHeight;
  // Set while the form is loaded; Form::Unload clears it.
  bool& loaded;
  bool& timerRunning;
};

}  // namespace platform
