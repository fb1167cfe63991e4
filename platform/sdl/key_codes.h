#pragma once

// Key codes as the form's KeyDown event gives them: Windows virtual-key codes.

#include <cstdint>

namespace platform::sdl {

// The virtual-key code of an SDL key symbol (SDL_Keycode); 0 for keys
// without one.
int VirtualKeyFromSdl(std::int32_t sdlKeycode);

}  // namespace platform::sdl
