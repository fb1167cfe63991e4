/*
 * Turns a form's frame properties into Motif hints and writes them to its X window. Building the
 * hints needs no window or display; the write is flushed but not confirmed by the server.
 */
#include "platform/sdl/x11_motif_hints.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::sdl {

MotifWmHints MotifHintsFor(const FormProperties& properties) {
  MotifWmHints hints;
  hints.flags = kMwmHintsFunctions | kMwmHintsDecorations;
  hints.functions = kMwmFuncMove;
  hints.decorations = kMwmDecorBorder | kMwmDecorTitle;
  // Without a control box, functions stays 4 (move) and decorations 2 + 8 = 10, whatever the
  // button properties say. With it and both buttons, functions is 4 + 32 + 8 + 16 = 60 and
  // decorations 10 + 16 + 32 + 64 = 122.
  if (properties.controlBox) {
    hints.functions |= kMwmFuncClose;
    hints.decorations |= kMwmDecorMenu;
    if (properties.minButton) {
      hints.functions |= kMwmFuncMinimize;
      hints.decorations |= kMwmDecorMinimize;
    }
    if (properties.maxButton) {
      hints.functions |= kMwmFuncMaximize;
      hints.decorations |= kMwmDecorMaximize;
    }
  }
  return hints;
}

bool ApplyMotifHints(SDL_Window* window, const MotifWmHints& hints) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Display* display = info.info.x11.display;
  const Atom property = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // Format-32 properties are passed to Xlib as an array of longs.
  const long data[5] = {static_cast<long>(hints.flags), static_cast<long>(hints.functions),
                        static_cast<long>(hints.decorations), hints.inputMode, static_cast<long>(hints.status)};
  XChangeProperty(display, info.info.x11.window, property, property, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data), 5);
  XFlush(display);
  return true;
}

}  // namespace platform::sdl
