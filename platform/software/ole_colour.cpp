#include "platform/software/ole_colour.h"

#include <array>

namespace platform::software {

namespace {

// The classic Windows system colours, by index, as 0x00RRGGBB.
constexpr std::array<std::uint32_t, 25> kSystemColours = {
    0xC8C8C8,  // 0 scroll bar
    0x3A6EA5,  // 1 desktop
    0x0A246A,  // 2 active caption
    0x808080,  // 3 inactive caption
    0xD4D0C8,  // 4 menu
    0xFFFFFF,  // 5 window
    0x000000,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0xFFFFFF,  // 9 caption text
    0xD4D0C8,  // 10 active border
    0xD4D0C8,  // 11 inactive border
    0x808080,  // 12 application workspace
    0x0A246A,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xD4D0C8,  // 15 button face
    0x808080,  // 16 button shadow
    0x808080,  // 17 grey text
    0x000000,  // 18 button text
    0xD4D0C8,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x404040,  // 21 3-D dark shadow
    0xD4D0C8,  // 22 3-D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
};

}  // namespace

std::uint32_t OleColourToPixel(std::uint32_t oleColour) {
  if ((oleColour & 0xFF000000u) == 0x80000000u) {
    const std::uint32_t index = oleColour & 0x00FFFFFFu;
    return index < kSystemColours.size() ? kSystemColours[index] : 0x000000u;
  }
  const std::uint32_t red = oleColour & 0xFFu;
  const std::uint32_t green = (oleColour >> 8) & 0xFFu;
  const std::uint32_t blue = (oleColour >> 16) & 0xFFu;
  return red << 16 | green << 8 | blue;
}

}  // namespace platform::software
