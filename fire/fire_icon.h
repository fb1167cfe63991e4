#pragma once

// The Fire program's icon: a flame, 32 x 32 with a 256-colour palette, drawn
// in code by the fire engine itself so it is the same on every build.

#include <array>
#include <cstdint>
#include <vector>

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

// The same flame drawn for another size (the icon theme's 16 to 256 pixels):
// the outline, colours and lean scaled to `size`, over a fire field of that
// width stepped from the same seed, so that every size has detail of its own
// rather than enlarged pixels. At kIconSize it is MakeFireIcon()'s image.
struct FireIconPicture {
  int size = 0;
  std::vector<std::uint8_t> indices;      // size * size palette indices, top row first
  std::vector<std::uint8_t> transparent;  // 1 where the ground shows (index 0 there)
  std::array<std::uint32_t, 256> palette{};  // as FireIconImage's
};
inline constexpr int kSmallestIconSize = 16;
inline constexpr int kLargestIconSize = 512;
// size from kSmallestIconSize to kLargestIconSize.
FireIconPicture DrawFireIcon(int size);

// The same image, made once, as 0xAARRGGBB pixels for the window.
const platform::FormIcon& FireFormIcon();

}  // namespace fire
