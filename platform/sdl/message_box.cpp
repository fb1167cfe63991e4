#include <SDL.h>

#include <string>

#include "platform/software/error_report.h"
#include "platform/software/wide_text.h"
#include "platform/sdl/window_handle.h"
#include "platform/system.h"
#include "platform/terminal/form_terminal.h"

namespace {

constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kIconWarning = 0x00000030;
constexpr UINT kIconInformation = 0x00000040;

Uint32 MessageBoxFlags(UINT type) {
  switch (type & kIconMask) {
    case MB_ICONSTOP: return SDL_MESSAGEBOX_ERROR;
    case kIconWarning: return SDL_MESSAGEBOX_WARNING;
    case kIconInformation: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
  }
}

}  // namespace

// A modal box with one OK button, over the window when there is one. It
// blocks until dismissed, like the system's; 0 when it cannot be shown (SDL's
// Wayland driver needs zenity for one), and then the text goes to stderr as
// one line, so that it is not lost.
int MessageBoxW(HWND hwnd, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::string title = platform::software::WideToUtf8(caption != nullptr ? caption : L"Error");
  const std::string message = platform::software::WideToUtf8(text != nullptr ? text : L"");
  SDL_Window* parent = hwnd != nullptr ? hwnd->window : nullptr;
  // In a terminal there is no display to show a box on: the text is one
  // line on stderr once the terminal is put back.
  if (platform::terminal::IsRunning()) {
    platform::terminal::ShowMessage(message);
    return IDOK;
  }
  if (SDL_ShowSimpleMessageBox(MessageBoxFlags(type), title.c_str(), message.c_str(), parent) != 0) {
    platform::software::ReportError("%s", message.c_str());
    return 0;
  }
  return IDOK;
}
