#pragma once

// The pixel loops of DrawImageOver, compiled once per instruction set: each
// kernel's file includes this header after choosing its target, and names
// its entry point. Everything here has internal linkage, so no kernel's code
// can stand in for another's.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/software/gdiplus/compositing.h"
#include "platform/software/gdiplus/compositing_kernels.h"

namespace gdiplus {
namespace {

inline std::uint32_t MixChannel(std::uint32_t source, std::uint32_t target, std::uint32_t alpha) {
  return (source * alpha + target * (255 - alpha) + 127) / 255;
}

inline std::uint32_t Blend(std::uint32_t argb, std::uint32_t target) {
  const std::uint32_t alpha = argb >> 24;
  const std::uint32_t red = MixChannel(argb >> 16 & 0xFF, target >> 16 & 0xFF, alpha);
  const std::uint32_t green = MixChannel(argb >> 8 & 0xFF, target >> 8 & 0xFF, alpha);
  const std::uint32_t blue = MixChannel(argb & 0xFF, target & 0xFF, alpha);
  return red << 16 | green << 8 | blue;
}

inline const std::uint32_t* SourceRow(const ArgbImage& image, int y) {
  return reinterpret_cast<const std::uint32_t*>(image.base + static_cast<std::ptrdiff_t>(y) * image.stride);
}

inline std::uint32_t* TargetRow(const RgbTarget& target, int y) {
  return reinterpret_cast<std::uint32_t*>(target.base + static_cast<std::ptrdiff_t>(y) * target.pitch);
}

inline void PutPixel(std::uint32_t argb, std::uint32_t& target) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 255) {
    target = argb & 0x00FFFFFFu;
  } else if (alpha != 0) {
    target = Blend(argb, target);
  }
}

// What a row's alphas allow: every pixel opaque, every pixel clear or opaque,
// or some to blend.
enum class RowAlphas { kOpaque, kClearOrOpaque, kMixed };

// One pass over the row's alphas: a + 1 is 1 or 256 for the clear and the
// opaque ones, which share no bit with 0xFE; all of them 255 leaves 255
// after and-ing them together.
inline RowAlphas ClassifyRow(const std::uint32_t* row, int count) {
  std::uint32_t mixed = 0;
  std::uint32_t all = 0xFFu;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t alpha = row[i] >> 24;
    mixed |= (alpha + 1) & 0xFEu;
    all &= alpha;
  }
  if (mixed != 0) return RowAlphas::kMixed;
  return all == 0xFFu ? RowAlphas::kOpaque : RowAlphas::kClearOrOpaque;
}

// For a row of opaque pixels only: each replaces the target, which is not
// read at all.
inline void PutOpaque(const std::uint32_t* from, std::uint32_t* to, int count) {
  for (int i = 0; i < count; ++i) {
    to[i] = from[i] & 0x00FFFFFFu;
  }
}

// For a row of clear and opaque pixels only: each opaque one replaces the
// target, without a branch, so the loop vectorises.
inline void PutClearOrOpaque(const std::uint32_t* from, std::uint32_t* to, int count) {
  for (int i = 0; i < count; ++i) {
    const auto opaque = static_cast<std::uint32_t>(static_cast<std::int32_t>(from[i]) >> 31);
    to[i] = (from[i] & opaque & 0x00FFFFFFu) | (to[i] & ~opaque);
  }
}

inline void CompositeRows(const ArgbImage& image, const RgbTarget& target, const CompositePlan& plan) {
  if (plan.sameSize) {
    // At its own size on whole pixels: target (tx, ty) shows source
    // (tx - dx, ty - dy), a straight walk along both rows.
    const int count = plan.right - plan.left;
    for (int ty = plan.top; ty < plan.bottom; ++ty) {
      const std::uint32_t* from = SourceRow(image, ty - plan.dy) + (plan.left - plan.dx);
      std::uint32_t* to = TargetRow(target, ty) + plan.left;
      const RowAlphas alphas = ClassifyRow(from, count);
      if (alphas == RowAlphas::kOpaque) {
        PutOpaque(from, to, count);
        continue;
      }
      if (alphas == RowAlphas::kClearOrOpaque) {
        PutClearOrOpaque(from, to, count);
        continue;
      }
      for (int i = 0; i < count; ++i) {
        PutPixel(from[i], to[i]);
      }
    }
    return;
  }
  for (int ty = plan.top; ty < plan.bottom; ++ty) {
    const double sy = std::floor((ty + 0.5 - plan.y) * plan.scaleY);
    const std::uint32_t* from = SourceRow(image, static_cast<int>(std::clamp(sy, 0.0, image.height - 1.0)));
    std::uint32_t* to = TargetRow(target, ty);
    for (int tx = plan.left; tx < plan.right; ++tx) {
      const double sx = std::floor((tx + 0.5 - plan.x) * plan.scaleX);
      PutPixel(from[static_cast<int>(std::clamp(sx, 0.0, image.width - 1.0))], to[tx]);
    }
  }
}

}  // namespace
}  // namespace gdiplus
