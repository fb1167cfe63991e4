/*
 * On a little-endian machine 0xFF112233 splits into red 0x33, green 0x22 and blue 0x11, repacked
 * as 0x00332211.
 */
#include "fire/dib_colour.h"

#include <array>
#include <cstring>

std::int32_t DibColour(std::int32_t colourValue) {
  std::array<unsigned char, 4> bytes{};
  std::memcpy(bytes.data(), &colourValue, bytes.size());
  const std::uint32_t red = bytes[0];
  const std::uint32_t green = bytes[1];
  const std::uint32_t blue = bytes[2];
  return static_cast<std::int32_t>(blue | green << 8 | red << 16);
}
