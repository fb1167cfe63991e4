#pragma once

// The web backend's window handle (HWND): the page's frame of a form.
// Backend-internal.

#include "platform/system.h"

struct HWND__ {
  // The frame is on the page and the form is not unloaded.
  bool open = false;
};
