/*
 * Draws an ARGB image over an RGB target, scaled where the sizes differ, with a kernel chosen at
 * run time. DrawImageOver works out which target pixels are covered and how they map to the image,
 * puts that in a CompositePlan and hands it to the selected kernel. The selection is one
 * process-wide atomic that starts at the preferred kernel this processor runs.
 */
#include "platform/software/gdiplus/compositing.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/software/gdiplus/compositing_kernels.h"
#include "platform/software/gdiplus/compositing_rows.h"

namespace gdiplus {
namespace {

// The first target index whose pixel centre (i + 0.5) is at or beyond `edge`,
// limited to 0 ... limit.
int FirstCentreAtOrAfter(double edge, int limit) {
  // A centre exactly on the edge counts as beyond it: 2.5 gives 2, 2.6 gives 3. The clamp comes
  // before the cast because converting a double outside int's range is undefined.
  const double index = std::ceil(edge - 0.5);
  return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(limit)));
}

// The bound keeps the value within int for the casts in DrawImageOver.
bool IsWhole(double value) { return value == std::floor(value) && std::fabs(value) < 1e9; }

bool ProcessorRuns(CompositeKernel kernel) {
  switch (kernel) {
    case CompositeKernel::kBaseline:
      return true;
    case CompositeKernel::kAvx2:
#if FIRE_GDIPLUS_X86
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
    case CompositeKernel::kSimd128:
      return FIRE_GDIPLUS_SIMD128 != 0;
  }
  return false;
}

CompositeKernel BestCompositeKernel() {
  for (const CompositeKernel kernel : {CompositeKernel::kAvx2, CompositeKernel::kSimd128}) {
    if (ProcessorRuns(kernel)) return kernel;
  }
  return CompositeKernel::kBaseline;
}

std::atomic<CompositeKernel>& Selection() {
  static std::atomic<CompositeKernel> selection{BestCompositeKernel()};
  return selection;
}

using CompositeCall = void (*)(const ArgbImage& image, const RgbTarget& target, const CompositePlan& plan);

CompositeCall CallOf(CompositeKernel kernel) {
  switch (kernel) {
#if FIRE_GDIPLUS_X86
    case CompositeKernel::kAvx2:
      return CompositeAvx2;
#endif
#if FIRE_GDIPLUS_SIMD128
    case CompositeKernel::kSimd128:
      return CompositeSimd128;
#endif
    // Kernels left out of this build have no case above and land here.
    default:
      return CompositeBaseline;
  }
}

}  // namespace

const char* CompositeKernelName(CompositeKernel kernel) {
  switch (kernel) {
    case CompositeKernel::kBaseline:
      return "baseline";
    case CompositeKernel::kAvx2:
      return "avx2";
    case CompositeKernel::kSimd128:
      return "simd128";
  }
  return "?";
}

bool IsSupported(CompositeKernel kernel) { return ProcessorRuns(kernel); }

CompositeKernel SelectedCompositeKernel() { return Selection().load(std::memory_order_relaxed); }

CompositeKernel SelectCompositeKernel(CompositeKernel kernel) {
  // Returns the former selection, so that a caller can put it back. Relaxed order is enough, as
  // the value guards no other data.
  return Selection().exchange(IsSupported(kernel) ? kernel : CompositeKernel::kBaseline, std::memory_order_relaxed);
}

std::uint32_t BlendOver(std::uint32_t argb, std::uint32_t target) { return Blend(argb, target); }

// The baseline kernel: the loops built for the instruction set the whole
// program targets.
void CompositeBaseline(const ArgbImage& image, const RgbTarget& target, const CompositePlan& plan) {
  CompositeRows(image, target, plan);
}

PixelRect DrawImageOver(const ArgbImage& image, const RgbTarget& target, double x, double y, double width,
                        double height) {
  // Written as !(width > 0.0) so that NaN is refused too.
  if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) ||
      !std::isfinite(height) || image.width <= 0 || image.height <= 0) {
    return {};
  }
  CompositePlan plan;
  // Right and bottom are exclusive and use the same rounding, so images that share an edge cover
  // no pixel twice. With x = 10 and width = 3, left is 10 and right is 13.
  plan.left = FirstCentreAtOrAfter(x, target.width);
  plan.right = FirstCentreAtOrAfter(x + width, target.width);
  plan.top = FirstCentreAtOrAfter(y, target.height);
  plan.bottom = FirstCentreAtOrAfter(y + height, target.height);
  if (plan.left >= plan.right || plan.top >= plan.bottom) {
    return {};
  }
  // Only an unscaled image at whole coordinates maps pixel to pixel, so integer offsets suffice;
  // they may be negative.
  plan.sameSize = width == image.width && height == image.height && IsWhole(x) && IsWhole(y);
  if (plan.sameSize) {
    plan.dx = static_cast<int>(x);
    plan.dy = static_cast<int>(y);
  } else {
    plan.x = x;
    plan.y = y;
    // Image pixels per target pixel: an image 100 wide drawn 50 wide gives 2.
    plan.scaleX = image.width / width;
    plan.scaleY = image.height / height;
  }
  CallOf(SelectedCompositeKernel())(image, target, plan);
  return PixelRect{plan.left, plan.top, plan.right - plan.left, plan.bottom - plan.top};
}

}  // namespace gdiplus
