#pragma once

#include <cstdint>

// A colour value (red lowest, green, blue, top byte ignored) as a DIB pixel:
// red and blue exchanged, so the bytes in memory run blue, green, red, 0.
std::int32_t DibColour(std::int32_t colourValue);
