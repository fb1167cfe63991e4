/*
 * Offers the caption to the terminal first, then to the Wayland backend, and falls back to the SDL
 * window only when both decline; a null text becomes an empty caption on every path.
 */
#include <SDL.h>

#include <string>

#include "platform/software/wide_text.h"
#include "platform/sdl/window_handle.h"
#include "platform/system.h"
#include "platform/terminal/form_terminal.h"
#include "platform/wayland/form_wayland.h"

// Sets the caption of a window that still exists; FALSE otherwise.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (platform::terminal::SetCaption(hwnd, text != nullptr ? text : L"") ||
      platform::wayland::SetCaption(hwnd, text != nullptr ? text : L"")) {
    return 1;
  }
  if (hwnd == nullptr || hwnd->window == nullptr) {
    return 0;
  }
  // SDL takes UTF-8, hence the conversion from wide text.
  const std::string title = platform::software::WideToUtf8(text != nullptr ? text : L"");
  SDL_SetWindowTitle(hwnd->window, title.c_str());
  return 1;
}
