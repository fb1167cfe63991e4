#pragma once

// The web backend's window handle (HWND): the page's frame of a form.
// Backend-internal.

#include <string>

#include "platform/system.h"

struct HWND__ {
  // The frame is on the page and the form is not unloaded.
  bool open = false;
  // The caption the page shows (UTF-8), so that setting the same text again
  // leaves the page's caption bar and title alone.
  std::string caption;
};
