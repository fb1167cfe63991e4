// Source-over blending to the nearest value, checked against an exact
// reference worked out here in integers: for every alpha, every source and
// target channel value, through BlendOver and through DrawImageOver with
// each kernel this processor runs. The mixed sum s * a + t * (255 - a) is a
// multiple of 255 only now and then; everywhere else a rounding other than
// to nearest shows.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/software/gdiplus/compositing.h"
#include "platform/software/gdiplus/compositing_kernels.h"

namespace {

using gdiplus::CompositeKernel;

// (s * a + t * (255 - a)) / 255 to the nearest integer: the quotient, one
// more when the remainder is above half of 255 (never exactly half, 255
// being odd).
std::uint32_t ExactMix(std::uint32_t s, std::uint32_t t, std::uint32_t a) {
  const std::uint64_t sum = std::uint64_t{s} * a + std::uint64_t{t} * (255 - a);
  return static_cast<std::uint32_t>(sum / 255 + (2 * (sum % 255) > 255 ? 1 : 0));
}

std::uint32_t ExactOver(std::uint32_t argb, std::uint32_t target) {
  const std::uint32_t a = argb >> 24;
  std::uint32_t shown = 0;
  for (const int shift : {16, 8, 0}) {
    shown |= ExactMix(argb >> shift & 0xFF, target >> shift & 0xFF, a) << shift;
  }
  return shown;
}

TEST(CompositeRounding, BlendOverIsTheNearestValueForEveryAlphaAndChannel) {
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t s = 0; s < 256; ++s) {
      for (std::uint32_t t = 0; t < 256; ++t) {
        // Each channel its own pair of values.
        const std::uint32_t argb = a << 24 | s << 16 | t << 8 | (s ^ t);
        const std::uint32_t target = t << 16 | s << 8 | (255 - s);
        ASSERT_EQ(gdiplus::BlendOver(argb, target), ExactOver(argb, target))
            << "alpha " << a << ", source " << s << ", target " << t;
      }
    }
  }
}

// A 256 x 256 image of one alpha at a time over a target of as many
// pixels: the red channel meets every source value (column) with every
// target value (row), the others other pairs; rows of one alpha go through
// each kernel's own path for opaque, clear and mixed rows.
TEST(CompositeRounding, EveryKernelDrawsTheNearestValueForEveryAlpha) {
  constexpr int kSide = 256;
  std::vector<std::uint32_t> image(kSide * kSide);
  std::vector<std::uint32_t> target(kSide * kSide);
  std::vector<std::uint32_t> before(kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      before[static_cast<std::size_t>(y * kSide + x)] = static_cast<std::uint32_t>(y << 16 | x << 8 | (255 - x));
    }
  }
  for (const CompositeKernel kernel : gdiplus::kAllCompositeKernels) {
    if (!gdiplus::IsSupported(kernel)) continue;
    const CompositeKernel previous = gdiplus::SelectCompositeKernel(kernel);
    for (std::uint32_t a = 0; a < 256; ++a) {
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          image[static_cast<std::size_t>(y * kSide + x)] = a << 24 | static_cast<std::uint32_t>(x << 16 | y << 8 | (x ^ y));
        }
      }
      target = before;
      const gdiplus::ArgbImage from{reinterpret_cast<const std::byte*>(image.data()), kSide * 4, kSide, kSide};
      const gdiplus::RgbTarget to{reinterpret_cast<std::byte*>(target.data()), kSide * 4, kSide, kSide};
      gdiplus::DrawImageOver(from, to, 0, 0, kSide, kSide);
      for (std::size_t i = 0; i < target.size(); ++i) {
        ASSERT_EQ(target[i], ExactOver(image[i], before[i]))
            << gdiplus::CompositeKernelName(kernel) << ": alpha " << a << ", pixel " << i % kSide << ", "
            << i / kSide;
      }
    }
    gdiplus::SelectCompositeKernel(previous);
  }
}

}  // namespace
