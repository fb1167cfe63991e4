// Our GDI+'s composite (GdipDrawImageRect's pixel loops) with each of its
// kernels, off screen: Emberlux_'s opaque 494 x 368 bitmap onto a target of
// the same size, without a window or a present.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/software/gdiplus/compositing.h"
#include "platform/software/gdiplus/compositing_kernels.h"

namespace {

constexpr int kWidth = 494;
constexpr int kHeight = 368;

void Composite(benchmark::State& state, gdiplus::CompositeKernel kernel) {
  std::vector<std::uint32_t> image(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  }
  std::vector<std::uint32_t> target(image.size());
  const gdiplus::ArgbImage from{reinterpret_cast<const std::byte*>(image.data()), kWidth * 4, kWidth, kHeight};
  const gdiplus::RgbTarget to{reinterpret_cast<std::byte*>(target.data()), kWidth * 4, kWidth, kHeight};
  const gdiplus::CompositeKernel previous = gdiplus::SelectCompositeKernel(kernel);
  for (auto _ : state) {
    benchmark::DoNotOptimize(gdiplus::DrawImageOver(from, to, 0.0, 0.0, kWidth, kHeight));
    benchmark::ClobberMemory();
  }
  gdiplus::SelectCompositeKernel(previous);
}

const bool kRegistered = [] {
  for (const gdiplus::CompositeKernel kernel : gdiplus::kAllCompositeKernels) {
    if (!gdiplus::IsSupported(kernel)) continue;
    const std::string name = std::string("Composite/Emberlux/494x368/") + gdiplus::CompositeKernelName(kernel);
    benchmark::RegisterBenchmark(name.c_str(), Composite, kernel)->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
