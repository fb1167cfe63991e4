// DrawImageOver with each kernel this processor runs must give the baseline
// kernel's pixels and touched rectangle, for every kind of image and
// placement.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/software/gdiplus/compositing.h"
#include "platform/software/gdiplus/compositing_kernels.h"

namespace {

using gdiplus::CompositeKernel;

enum class Alphas { kOpaque, kClearOrOpaque, kStrayAlphas, kAny };

struct Case {
  const char* name;
  int imageWidth, imageHeight;
  Alphas alphas;
  double x, y, width, height;  // the destination rectangle
};

// Rows padded beyond their width, so a stride or pitch other than 4 * width
// is exercised too.
struct Pixels {
  Pixels(int w, int h, int padWords) : width(w), height(h), strideWords(w + padWords),
        words(static_cast<std::size_t>(strideWords) * static_cast<std::size_t>(h)) {}
  int width, height, strideWords;
  std::vector<std::uint32_t> words;
  std::byte* Base() { return reinterpret_cast<std::byte*>(words.data()); }
  std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>(strideWords) * 4; }
};

Pixels MakeImage(const Case& c, std::uint32_t seed) {
  Pixels image(c.imageWidth, c.imageHeight, 3);
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < image.words.size(); ++i) {
    std::uint32_t alpha = 255;
    if (c.alphas == Alphas::kClearOrOpaque) alpha = (random() & 1u) != 0 ? 255 : 0;
    // Opaque but for a lone clear or blended pixel here and there, at every
    // place within a run of eight.
    if (c.alphas == Alphas::kStrayAlphas && i % 41 == 0) alpha = i % 3 == 0 ? 0 : static_cast<std::uint32_t>(random() % 255);
    // Mostly opaque or clear, with whole rows of each and blends between.
    if (c.alphas == Alphas::kAny) alpha = (i / 97) % 3 == 0 ? 255 : (i % 5 == 0 ? 0 : random() & 0xFFu);
    image.words[i] = alpha << 24 | (random() & 0x00FFFFFFu);
  }
  return image;
}

struct Result {
  std::vector<std::uint32_t> target;
  gdiplus::PixelRect touched;
};

Result Draw(const Case& c, CompositeKernel kernel) {
  Pixels image = MakeImage(c, 20261225);
  Pixels target(200, 150, 5);
  std::mt19937 random(7);
  for (std::uint32_t& word : target.words) word = random() & 0x00FFFFFFu;
  const CompositeKernel previous = gdiplus::SelectCompositeKernel(kernel);
  EXPECT_EQ(gdiplus::SelectedCompositeKernel(), kernel);
  const gdiplus::ArgbImage from{image.Base(), image.Stride(), image.width, image.height};
  const gdiplus::RgbTarget to{target.Base(), target.Stride(), target.width, target.height};
  const gdiplus::PixelRect touched = gdiplus::DrawImageOver(from, to, c.x, c.y, c.width, c.height);
  gdiplus::SelectCompositeKernel(previous);
  return {target.words, touched};
}

class CompositeKernelTest : public testing::TestWithParam<Case> {};

TEST_P(CompositeKernelTest, EveryKernelGivesTheBaselinePixels) {
  const Case& c = GetParam();
  const Result baseline = Draw(c, CompositeKernel::kBaseline);
  ASSERT_FALSE(baseline.touched.Empty()) << "the case draws nothing";
  int kernelsRun = 0;
  for (const CompositeKernel kernel : gdiplus::kAllCompositeKernels) {
    if (kernel == CompositeKernel::kBaseline || !gdiplus::IsSupported(kernel)) continue;
    ++kernelsRun;
    const Result result = Draw(c, kernel);
    EXPECT_EQ(result.touched.x, baseline.touched.x);
    EXPECT_EQ(result.touched.y, baseline.touched.y);
    EXPECT_EQ(result.touched.width, baseline.touched.width);
    EXPECT_EQ(result.touched.height, baseline.touched.height);
    ASSERT_EQ(result.target.size(), baseline.target.size());
    for (std::size_t i = 0; i < result.target.size(); ++i) {
      ASSERT_EQ(result.target[i], baseline.target[i])
          << gdiplus::CompositeKernelName(kernel) << ": target word " << i << " (row " << i / 205 << ")";
    }
  }
  if (kernelsRun == 0) GTEST_SKIP() << "this processor runs no kernel but the baseline one";
}

INSTANTIATE_TEST_SUITE_P(
    Placements, CompositeKernelTest,
    testing::Values(
        // Emberlux_'s own frame: an opaque bitmap of the client area's size at the origin.
        Case{"OpaqueFullSize", 200, 150, Alphas::kOpaque, 0, 0, 200, 150},
        // Odd widths leave tails after the vector loops.
        Case{"OpaqueOddWidthOffset", 37, 29, Alphas::kOpaque, 11, 5, 37, 29},
        Case{"ClearOrOpaque", 131, 77, Alphas::kClearOrOpaque, 3, 2, 131, 77},
        Case{"OpaqueWithStrayAlphas", 157, 83, Alphas::kStrayAlphas, 6, 9, 157, 83},
        Case{"BlendedRows", 123, 61, Alphas::kAny, 40, 30, 123, 61},
        Case{"ClippedAtEveryEdge", 230, 170, Alphas::kAny, -13, -9, 230, 170},
        Case{"ScaledDown", 180, 120, Alphas::kAny, 10.25, 4.5, 91, 59},
        Case{"ScaledUp", 33, 21, Alphas::kAny, -2.5, 7.75, 151, 97},
        Case{"FractionalOffsetSameSize", 64, 48, Alphas::kOpaque, 0.5, 0.5, 64, 48}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

// Pinning a kernel the processor lacks falls back to the baseline one.
TEST(CompositeKernelSelection, UnsupportedKernelFallsBackToBaseline) {
  for (const CompositeKernel kernel : gdiplus::kAllCompositeKernels) {
    const CompositeKernel previous = gdiplus::SelectCompositeKernel(kernel);
    EXPECT_EQ(gdiplus::SelectedCompositeKernel(), gdiplus::IsSupported(kernel) ? kernel : CompositeKernel::kBaseline)
        << gdiplus::CompositeKernelName(kernel);
    gdiplus::SelectCompositeKernel(previous);
  }
  EXPECT_TRUE(gdiplus::IsSupported(CompositeKernel::kBaseline));
}

}  // namespace
