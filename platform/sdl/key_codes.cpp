/*
 * Translates an SDL key symbol to a virtual-key code in two stages: range checks turn letters,
 * digits and function keys into offsets, then a switch handles the individually named keys. It
 * keeps no state, and whatever neither stage matches yields 0.
 */
#include "platform/sdl/key_codes.h"

#include <SDL.h>

#include "platform/software/virtual_keys.h"

namespace platform::sdl {

int VirtualKeyFromSdl(std::int32_t sdlKeycode) {
  using software::NamedKey;
  using software::VirtualKey;
  // SDL names letter keys by their lowercase symbol, so SDLK_c gives offset 2 whether or not Shift
  // is held.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
    return software::VirtualKeyOfLetter(sdlKeycode - SDLK_a);
  }
  if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) {
    return software::VirtualKeyOfDigit(sdlKeycode - SDLK_0);
  }
  // Function numbers count from 1, unlike the zero-based offsets above: SDLK_F5 gives 1 + 4 = 5.
  // F13 and up fall through to 0.
  if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) {
    return software::VirtualKeyOfFunction(1 + (sdlKeycode - SDLK_F1));
  }
  switch (sdlKeycode) {
    case SDLK_BACKSPACE: return VirtualKey(NamedKey::Backspace);
    case SDLK_TAB: return VirtualKey(NamedKey::Tab);
    case SDLK_RETURN: case SDLK_KP_ENTER: return VirtualKey(NamedKey::Return);
    // Left and right modifiers share one code, so callers cannot tell the sides apart.
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VirtualKey(NamedKey::Shift);
    case SDLK_LCTRL: case SDLK_RCTRL: return VirtualKey(NamedKey::Control);
    case SDLK_LALT: case SDLK_RALT: return VirtualKey(NamedKey::Alt);
    case SDLK_PAUSE: return VirtualKey(NamedKey::Pause);
    case SDLK_ESCAPE: return VirtualKey(NamedKey::Escape);
    case SDLK_SPACE: return VirtualKey(NamedKey::Space);
    case SDLK_PAGEUP: return VirtualKey(NamedKey::PageUp);
    case SDLK_PAGEDOWN: return VirtualKey(NamedKey::PageDown);
    case SDLK_END: return VirtualKey(NamedKey::End);
    case SDLK_HOME: return VirtualKey(NamedKey::Home);
    case SDLK_LEFT: return VirtualKey(NamedKey::Left);
    case SDLK_UP: return VirtualKey(NamedKey::Up);
    case SDLK_RIGHT: return VirtualKey(NamedKey::Right);
    case SDLK_DOWN: return VirtualKey(NamedKey::Down);
    case SDLK_INSERT: return VirtualKey(NamedKey::Insert);
    case SDLK_DELETE: return VirtualKey(NamedKey::Delete);
    default: return 0;
  }
}

}  // namespace platform::sdl
