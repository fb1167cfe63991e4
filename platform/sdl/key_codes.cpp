/*
 * Translates SDL key symbols to Windows virtual-key codes without keeping state: letters, digits
 * and function keys by their offset in a contiguous run, the rest through a switch.
 */
#include "platform/sdl/key_codes.h"

#include <SDL.h>

namespace platform::sdl {

int VirtualKeyFromSdl(std::int32_t sdlKeycode) {
  // SDL's letter symbols are lowercase and virtual-key codes are capitals: SDLK_c gives 'A' + 2,
  // which is 'C'.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
    return 'A' + (sdlKeycode - SDLK_a);
  }
  if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) {
    return '0' + (sdlKeycode - SDLK_0);
  }
  if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) {
    // SDLK_F5 gives 0x70 + 4 = 0x74.
    return 0x70 + (sdlKeycode - SDLK_F1);
  }
  switch (sdlKeycode) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    // Left and right modifiers share one code.
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    default: return 0;
  }
}

}  // namespace platform::sdl
