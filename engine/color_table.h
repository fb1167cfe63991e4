#pragma once

#include <array>
#include <cstdint>

namespace engine {

// Heat value to pixel value, already in the encoding of the window's drawing path.
using ColorTable = std::array<std::int32_t, 256>;

// Turns a colour value (red in the lowest byte, green in the second, blue in
// the third, top byte 0) into a window's pixel encoding.
using ColorEncoder = std::int32_t (*)(std::int32_t colourValue);

// The colour value of ramp entry `index` (0 ... 255): black, blue, red,
// orange-yellow, white.
std::int32_t FlameColourValue(int index);

// Builds the five ramps as colour values, then converts every entry, index 0
// to 255, with the window's encoder.
void CreateColorTable(ColorTable& table, ColorEncoder encode);

}  // namespace engine
