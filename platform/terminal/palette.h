#pragma once

// The 256-colour palette of xterm and the terminals that copy it, and the
// entry nearest to a colour. Entries 0-15 are left out: each terminal (and
// its user's theme) gives them colours of its own. Entries 16-231 are the
// 6 x 6 x 6 cube with levels 0, 95, 135, 175, 215 and 255; 232-255 the greys
// 8, 18, ..., 238.

#include <cstdint>

namespace platform::terminal {

// The colour of entry 16-255 as 0x00RRGGBB.
std::uint32_t PaletteColour(int index);

// How far two colours are apart: the squared distance in RGB with the
// channels weighted 2, 4 and 3 (red, green, blue), the eye being most
// sensitive to green and least to blue.
int ColourDistance(std::uint32_t a, std::uint32_t b);

// The entry 16-255 nearest to the colour 0x00RRGGBB by ColourDistance; of
// entries equally near, the lowest. The plain search over every entry.
int NearestPaletteIndexByScan(std::uint32_t colour);

// The same result, from the nearest cube levels and the nearest greys only.
int NearestPaletteIndex(std::uint32_t colour);

}  // namespace platform::terminal
