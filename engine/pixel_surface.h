#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Where the sweep writes colours: pixel (x, y) is the 32-bit word at
// base + y * stride + 4 * x.
struct PixelSurface {
  std::byte* base = nullptr;
  std::ptrdiff_t stride = 0;

  std::int32_t* Row(int y) const {
    return reinterpret_cast<std::int32_t*>(base + static_cast<std::ptrdiff_t>(y) * stride);
  }
};

}  // namespace engine
