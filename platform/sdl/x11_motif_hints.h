#pragma once

// X11 only: the window-manager decorations of a form's frame, as Motif window-manager
// hints (_MOTIF_WM_HINTS): which buttons and functions the frame offers.

#include <array>

#include "platform/form.h"

struct SDL_Window;

namespace platform::sdl {

inline constexpr unsigned long kMwmHintsFunctions = 1UL << 0;
inline constexpr unsigned long kMwmHintsDecorations = 1UL << 1;

inline constexpr unsigned long kMwmFuncResize = 1UL << 1;
inline constexpr unsigned long kMwmFuncMove = 1UL << 2;
inline constexpr unsigned long kMwmFuncMinimize = 1UL << 3;
inline constexpr unsigned long kMwmFuncMaximize = 1UL << 4;
inline constexpr unsigned long kMwmFuncClose = 1UL << 5;

inline constexpr unsigned long kMwmDecorBorder = 1UL << 1;
inline constexpr unsigned long kMwmDecorResizeH = 1UL << 2;
inline constexpr unsigned long kMwmDecorTitle = 1UL << 3;
inline constexpr unsigned long kMwmDecorMenu = 1UL << 4;
inline constexpr unsigned long kMwmDecorMinimize = 1UL << 5;
inline constexpr unsigned long kMwmDecorMaximize = 1UL << 6;

// The property's five values: flags, functions, decorations, input mode, status.
struct MotifWmHints {
  unsigned long flags = 0;
  unsigned long functions = 0;
  unsigned long decorations = 0;
  long inputMode = 0;
  unsigned long status = 0;
};

// A fixed frame with a title bar that can be moved; the control box adds the
// window menu and the close function, and the minimize and maximize buttons
// (which need the control box) add theirs.
MotifWmHints MotifHintsFor(const FormProperties& properties);

// Sets the hints on the window's X window. Returns false where there is none.
bool ApplyMotifHints(SDL_Window* window, const MotifWmHints& hints);

}  // namespace platform::sdl
