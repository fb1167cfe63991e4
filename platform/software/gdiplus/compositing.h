#pragma once

// Drawing a 32-bit ARGB image onto a 0x00RRGGBB pixel target, as GDI+ draws
// an image by default: source-over alpha blending onto what the target
// already shows, scaled by nearest neighbour when the destination size
// differs, clipped to the target.

#include <cstddef>
#include <cstdint>

namespace gdiplus {

// Non-premultiplied ARGB pixels, 0xAARRGGBB words; row y at base + y * stride.
struct ArgbImage {
  const std::byte* base = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};

// Opaque pixels, 0x00RRGGBB words; row y at base + y * pitch.
struct RgbTarget {
  std::byte* base = nullptr;
  std::ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// One pixel: alpha 0 keeps the target, 255 replaces it, anything between
// mixes each channel as (s * a + t * (255 - a)) / 255, rounded to nearest.
std::uint32_t BlendOver(std::uint32_t argb, std::uint32_t target);

// Draws the image into the destination rectangle (x, y, width, height) of
// the target. A target pixel is covered when its centre lies inside the
// rectangle; it takes the source pixel under the matching point of the
// image. Returns the target pixels touched (empty when none), so the caller
// can present just those. The size must be positive and finite.
PixelRect DrawImageOver(const ArgbImage& image, const RgbTarget& target, double x, double y, double width,
                        double height);

}  // namespace gdiplus
