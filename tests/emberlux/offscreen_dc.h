#pragma once

// A device context over a plain pixel array, with no window behind it:
// drawing on it writes the pixels, presenting it does nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/software/device_context.h"

struct OffscreenDc {
  OffscreenDc(int width, int height, std::uint32_t background)
      : pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background) {
    dc.pixels = reinterpret_cast<std::byte*>(pixels.data());
    dc.pitch = std::ptrdiff_t{4} * width;
    dc.width = width;
    dc.height = height;
    dc.background = background;
  }
  OffscreenDc(const OffscreenDc&) = delete;
  OffscreenDc& operator=(const OffscreenDc&) = delete;

  HDC hdc() { return &dc; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * dc.width + x)]; }

  std::vector<std::uint32_t> pixels;
  HDC__ dc;
};
