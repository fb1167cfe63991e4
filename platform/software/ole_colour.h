#pragma once

// A form's background colour, given as an OLE colour, as a pixel.

#include <cstdint>

namespace platform::software {

// An OLE colour is either 0x00BBGGRR, or 0x800000nn for the system colour
// with index nn (Windows' classic scheme: 5 window = white, 8 window text =
// black, 15 button face = light grey, 18 button text = black, ...; unknown
// indices give black). Returns the colour as a pixel word 0x00RRGGBB.
std::uint32_t OleColourToPixel(std::uint32_t oleColour);

}  // namespace platform::software
