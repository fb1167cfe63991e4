#pragma once

#include <array>
#include <cstdint>

namespace fire_render {

// The red, green and blue of a surface word. Both windows' encodings keep
// red in bits 16-23, green in 8-15 and blue in 0-7 (bytes blue, green, red,
// then 0 or alpha 255); a zero word, never written, is black.
inline std::array<std::uint8_t, 3> PixelRgb(std::int32_t word) {
  const auto value = static_cast<std::uint32_t>(word);
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value)};
}

}  // namespace fire_render
