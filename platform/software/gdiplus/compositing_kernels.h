#pragma once

// DrawImageOver's pixel loops come in one kernel per instruction set, all
// giving the same pixels: the baseline one, built for the instruction set
// the program targets, on x86 one built for AVX2, and on WebAssembly built
// with SIMD128 one written for it. The best one the processor runs is chosen
// at first use; tests and benchmarks may pin one.

#include "platform/software/gdiplus/compositing.h"

#if defined(__x86_64__) || defined(__i386__)
#define FIRE_GDIPLUS_X86 1
#else
#define FIRE_GDIPLUS_X86 0
#endif

// A WebAssembly module built with SIMD128 runs only where SIMD128 does.
#if defined(__wasm_simd128__)
#define FIRE_GDIPLUS_SIMD128 1
#else
#define FIRE_GDIPLUS_SIMD128 0
#endif

namespace gdiplus {

enum class CompositeKernel { kBaseline, kAvx2, kSimd128 };
inline constexpr CompositeKernel kAllCompositeKernels[] = {CompositeKernel::kBaseline, CompositeKernel::kAvx2,
                                                           CompositeKernel::kSimd128};

const char* CompositeKernelName(CompositeKernel kernel);
// Whether this program has `kernel` and this processor runs it.
bool IsSupported(CompositeKernel kernel);
// The kernel DrawImageOver uses: the best supported one unless pinned.
CompositeKernel SelectedCompositeKernel();
// Pins `kernel` where it is supported, else the baseline one; returns the
// previous selection.
CompositeKernel SelectCompositeKernel(CompositeKernel kernel);

// What DrawImageOver has worked out before touching a pixel: the target
// pixels to cover (left <= x < right, top <= y < bottom, all within the
// target and the image), and how they map to the image. `sameSize`: the
// image at its own size on whole pixels, target (x, y) showing source
// (x - dx, y - dy); otherwise scaled by nearest neighbour, target (x, y)
// showing source (floor((x + 0.5 - this.x) * scaleX), likewise for y),
// clamped to the image.
struct CompositePlan {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool sameSize = false;
  int dx = 0;
  int dy = 0;
  double x = 0.0;
  double y = 0.0;
  double scaleX = 1.0;
  double scaleY = 1.0;
};

// Each kernel's entry point.
void CompositeBaseline(const ArgbImage& image, const RgbTarget& target, const CompositePlan& plan);
#if FIRE_GDIPLUS_X86
void CompositeAvx2(const ArgbImage& image, const RgbTarget& target, const CompositePlan& plan);
#endif
#if FIRE_GDIPLUS_SIMD128
void CompositeSimd128(const ArgbImage& image, const RgbTarget& target, const CompositePlan& plan);
#endif

}  // namespace gdiplus
