/*
 * Packs colour channels into ARGB pixels, reordering values that hold red lowest.
 */
#include "emberlux/GDIPlusAPI.h"

namespace GDIPlusAPI {

std::int32_t PackArgb(std::int32_t alpha, std::int32_t red, std::int32_t green, std::int32_t blue) {
  const auto byte = [](std::int32_t value) { return static_cast<std::uint32_t>(value) & 0xFFu; };
  return static_cast<std::int32_t>(byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue));
}

std::int32_t RgbToArgb(std::int32_t colourValue, std::int32_t alpha) {
  // PackArgb masks each argument to its low byte: 0x0000FF with alpha 255 becomes 0xFFFF0000.
  return PackArgb(alpha, colourValue, colourValue >> 8, colourValue >> 16);
}

}  // namespace GDIPlusAPI
