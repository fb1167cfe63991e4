// fire_composite_timing: the GDI+ composite of Emberlux_'s frame (an opaque
// 494 x 368 bitmap drawn at its own size onto the window's pixels) timed with
// each kernel this build has, for builds without Google Benchmark
// (WebAssembly under Node): back to back, and after a pause of 25 ms before
// each draw, as a page draws once per Timer1 tick, when the machine has let
// the caches and the processor cool. Before each draw the bitmap gets a new
// picture, as the frame step gives it.
//   fire_composite_timing [--draws N]   draws timed per measurement (default 200)

#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/software/gdiplus/compositing.h"
#include "platform/software/gdiplus/compositing_kernels.h"

namespace {

// Blocks the program (not a busy wait) for `ms` milliseconds.
EM_JS(void, fire_pause, (int ms), { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms); });

constexpr int kWidth = 494;
constexpr int kHeight = 368;
constexpr int kPauses[] = {0, 25};

std::vector<gdiplus::CompositeKernel> SupportedKernels() {
  std::vector<gdiplus::CompositeKernel> kernels;
  for (const gdiplus::CompositeKernel kernel : gdiplus::kAllCompositeKernels) {
    if (gdiplus::IsSupported(kernel)) kernels.push_back(kernel);
  }
  return kernels;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A new opaque picture in the bitmap, as the frame step writes one before
// each draw (so the draw finds it where the step leaves it, in the caches).
void Paint(std::vector<std::uint32_t>& source, int frame) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    source[i] = 0xFF000000u | ((static_cast<std::uint32_t>(i) + static_cast<std::uint32_t>(frame)) * 2654435761u >> 8);
  }
}

// `draws` rounds, each drawing once with every kernel, baseline first, each
// draw after `pauseMs`: the kernels take turns, so each sees the machine as
// the others do. Per kernel the draws' times in microseconds.
std::vector<std::vector<double>> TimeDraws(const std::vector<gdiplus::CompositeKernel>& kernels, int pauseMs,
                                           int draws, std::vector<std::uint32_t>& source,
                                           const gdiplus::ArgbImage& image, const gdiplus::RgbTarget& target) {
  std::vector<std::vector<double>> times(kernels.size());
  const gdiplus::CompositeKernel previous = gdiplus::SelectedCompositeKernel();
  for (int i = 0; i < draws; ++i) {
    for (std::size_t k = 0; k < kernels.size(); ++k) {
      gdiplus::SelectCompositeKernel(kernels[k]);
      if (pauseMs > 0) fire_pause(pauseMs);
      Paint(source, i);
      const auto begin = std::chrono::steady_clock::now();
      gdiplus::DrawImageOver(image, target, 0.0, 0.0, kWidth, kHeight);
      times[k].push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
  }
  gdiplus::SelectCompositeKernel(previous);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int draws = 200;
  if (argc == 3 && std::strcmp(argv[1], "--draws") == 0) {
    char* end = nullptr;
    const long value = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || value < 1 || value > 100000) {
      std::fprintf(stderr, "fire_composite_timing: --draws needs a count from 1 to 100000, not '%s'\n", argv[2]);
      return 2;
    }
    draws = static_cast<int>(value);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: fire_composite_timing [--draws N]\n");
    return 2;
  }
  std::vector<std::uint32_t> source(static_cast<std::size_t>(kWidth) * kHeight);
  std::vector<std::uint32_t> window(source.size());
  const gdiplus::ArgbImage image{reinterpret_cast<const std::byte*>(source.data()), kWidth * 4, kWidth, kHeight};
  const gdiplus::RgbTarget target{reinterpret_cast<std::byte*>(window.data()), kWidth * 4, kWidth, kHeight};

  std::printf("### GDI+ composite in WebAssembly\n\n"
              "Emberlux_'s frame (opaque %dx%d at its own size), %d draws per kernel, the kernels taking turns;\n"
              "the median, and the median of each round's draw against the baseline's.\n\n",
              kWidth, kHeight, draws);
  std::printf("| pause | kernel | median | / baseline |\n|---|---|---:|---:|\n");
  const std::vector<gdiplus::CompositeKernel> kernels = SupportedKernels();
  for (const int pause : kPauses) {
    const std::vector<std::vector<double>> times = TimeDraws(kernels, pause, draws, source, image, target);
    for (std::size_t k = 0; k < kernels.size(); ++k) {
      std::vector<double> ratios;
      for (std::size_t i = 0; i < times[k].size(); ++i) ratios.push_back(times[k][i] / times[0][i]);
      std::printf("| %s | %s | %.1f us | %.2fx |\n", pause == 0 ? "none" : "25 ms", gdiplus::CompositeKernelName(kernels[k]),
                  Median(times[k]), Median(ratios));
    }
    std::fflush(stdout);
  }
  return 0;
}
