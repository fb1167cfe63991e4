#pragma once

// The Fire program's icon: a flame, 32 x 32 with a 256-colour palette, drawn
// in code by the fire engine itself so it is the same on every build.

#include <array>
#include <cstdint>

#include "platform/form.h"

namespace fire {

inline constexpr int kIconSize = 32;

struct FireIconImage {
  // Palette indices, rows top to bottom, kIconSize * kIconSize.
  std::array<std::uint8_t, kIconSize * kIconSize> indices{};
  // 256 colours as 0x00RRGGBB: the flame colour ramp.
  std::array<std::uint32_t, 256> palette{};
  // 1 where the icon is transparent (outside the flame), 0 inside; same layout
  // as the indices. Transparent pixels have index 0.
  std::array<std::uint8_t, kIconSize * kIconSize> transparent{};
};

// Builds the icon: a small fire field stepped a fixed number of frames from
// a fixed seed, its heat values used as palette indices, cut to a flame.
FireIconImage MakeFireIcon();

// The same image, made once, as 0xAARRGGBB pixels for the window.
const platform::FormIcon& FireFormIcon();

}  // namespace fire
