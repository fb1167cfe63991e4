#include <SDL.h>

#include <string>

#include "platform/software/wide_text.h"
#include "platform/sdl/window_handle.h"
#include "platform/system.h"

// Sets the caption of a window that still exists; FALSE otherwise.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (hwnd == nullptr || hwnd->window == nullptr) {
    return 0;
  }
  const std::string title = platform::software::WideToUtf8(text != nullptr ? text : L"");
  SDL_SetWindowTitle(hwnd->window, title.c_str());
  return 1;
}
