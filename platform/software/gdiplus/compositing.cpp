#include "platform/software/gdiplus/compositing.h"

#include <algorithm>
#include <cmath>

namespace gdiplus {
namespace {

inline std::uint32_t MixChannel(std::uint32_t source, std::uint32_t target, std::uint32_t alpha) {
  return (source * alpha + target * (255 - alpha) + 127) / 255;
}

const std::uint32_t* SourceRow(const ArgbImage& image, int y) {
  return reinterpret_cast<const std::uint32_t*>(image.base + static_cast<std::ptrdiff_t>(y) * image.stride);
}

std::uint32_t* TargetRow(const RgbTarget& target, int y) {
  return reinterpret_cast<std::uint32_t*>(target.base + static_cast<std::ptrdiff_t>(y) * target.pitch);
}

inline void PutPixel(std::uint32_t argb, std::uint32_t& target) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 255) {
    target = argb & 0x00FFFFFFu;
  } else if (alpha != 0) {
    target = BlendOver(argb, target);
  }
}

// Whether every pixel's alpha is 0 or 255 (a + 1 is then 1 or 256, which
// share no bit with 0xFE).
bool OnlyClearOrOpaque(const std::uint32_t* row, int count) {
  std::uint32_t mixed = 0;
  for (int i = 0; i < count; ++i) {
    mixed |= ((row[i] >> 24) + 1) & 0xFEu;
  }
  return mixed == 0;
}

// For a row of clear and opaque pixels only: each opaque one replaces the
// target, without a branch, so the loop vectorises.
void PutClearOrOpaque(const std::uint32_t* from, std::uint32_t* to, int count) {
  for (int i = 0; i < count; ++i) {
    const auto opaque = static_cast<std::uint32_t>(static_cast<std::int32_t>(from[i]) >> 31);
    to[i] = (from[i] & opaque & 0x00FFFFFFu) | (to[i] & ~opaque);
  }
}

// The first target index whose pixel centre (i + 0.5) is at or beyond `edge`,
// limited to 0 ... limit.
int FirstCentreAtOrAfter(double edge, int limit) {
  const double index = std::ceil(edge - 0.5);
  return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(limit)));
}

bool IsWhole(double value) { return value == std::floor(value) && std::fabs(value) < 1e9; }

}  // namespace

std::uint32_t BlendOver(std::uint32_t argb, std::uint32_t target) {
  const std::uint32_t alpha = argb >> 24;
  const std::uint32_t red = MixChannel(argb >> 16 & 0xFF, target >> 16 & 0xFF, alpha);
  const std::uint32_t green = MixChannel(argb >> 8 & 0xFF, target >> 8 & 0xFF, alpha);
  const std::uint32_t blue = MixChannel(argb & 0xFF, target & 0xFF, alpha);
  return red << 16 | green << 8 | blue;
}

PixelRect DrawImageOver(const ArgbImage& image, const RgbTarget& target, double x, double y, double width,
                        double height) {
  if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) ||
      !std::isfinite(height) || image.width <= 0 || image.height <= 0) {
    return {};
  }
  const int left = FirstCentreAtOrAfter(x, target.width);
  const int right = FirstCentreAtOrAfter(x + width, target.width);
  const int top = FirstCentreAtOrAfter(y, target.height);
  const int bottom = FirstCentreAtOrAfter(y + height, target.height);
  if (left >= right || top >= bottom) {
    return {};
  }

  if (width == image.width && height == image.height && IsWhole(x) && IsWhole(y)) {
    // At its own size on whole pixels: target (tx, ty) shows source
    // (tx - x, ty - y), a straight walk along both rows.
    const int dx = static_cast<int>(x);
    const int dy = static_cast<int>(y);
    const int count = right - left;
    for (int ty = top; ty < bottom; ++ty) {
      const std::uint32_t* from = SourceRow(image, ty - dy) + (left - dx);
      std::uint32_t* to = TargetRow(target, ty) + left;
      if (OnlyClearOrOpaque(from, count)) {
        PutClearOrOpaque(from, to, count);
        continue;
      }
      for (int i = 0; i < count; ++i) {
        PutPixel(from[i], to[i]);
      }
    }
  } else {
    const double scaleX = image.width / width;
    const double scaleY = image.height / height;
    for (int ty = top; ty < bottom; ++ty) {
      const double sy = std::floor((ty + 0.5 - y) * scaleY);
      const std::uint32_t* from = SourceRow(image, static_cast<int>(std::clamp(sy, 0.0, image.height - 1.0)));
      std::uint32_t* to = TargetRow(target, ty);
      for (int tx = left; tx < right; ++tx) {
        const double sx = std::floor((tx + 0.5 - x) * scaleX);
        PutPixel(from[static_cast<int>(std::clamp(sx, 0.0, image.width - 1.0))], to[tx]);
      }
    }
  }
  return PixelRect{left, top, right - left, bottom - top};
}

}  // namespace gdiplus
