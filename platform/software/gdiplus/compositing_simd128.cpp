// The SIMD128 kernel of DrawImageOver's pixel loops (WebAssembly built with
// -msimd128). At the image's own size it walks each row once, eight pixels
// at a time: a block whose alphas are all 255 replaces the target, one whose
// alphas are all 0 or 255 is merged with it by a mask, and any other block
// goes pixel by pixel. The baseline kernel's two passes per row (classify,
// then copy) cost a whole frame's memory traffic more in a browser page; the
// pixels are the same. Scaled draws take the baseline loops.

#include "platform/software/gdiplus/compositing_kernels.h"

#if FIRE_GDIPLUS_SIMD128

#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

#include "platform/software/gdiplus/compositing_rows.h"

namespace gdiplus {
namespace {

// The lanes whose alpha is 255, and those whose alpha is 0 (all ones there).
inline v128_t OpaqueLanes(v128_t argb) { return wasm_u32x4_ge(argb, wasm_u32x4_splat(0xFF000000u)); }
inline v128_t ClearLanes(v128_t argb) { return wasm_u32x4_lt(argb, wasm_u32x4_splat(0x01000000u)); }

void CompositeRowOnce(const std::uint32_t* from, std::uint32_t* to, int count) {
  const v128_t rgb = wasm_u32x4_splat(0x00FFFFFFu);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const v128_t low = wasm_v128_load(from + i);
    const v128_t high = wasm_v128_load(from + i + 4);
    const v128_t opaqueLow = OpaqueLanes(low);
    const v128_t opaqueHigh = OpaqueLanes(high);
    if (wasm_i32x4_all_true(wasm_v128_and(opaqueLow, opaqueHigh))) {
      wasm_v128_store(to + i, wasm_v128_and(low, rgb));
      wasm_v128_store(to + i + 4, wasm_v128_and(high, rgb));
      continue;
    }
    if (wasm_i32x4_all_true(wasm_v128_and(wasm_v128_or(opaqueLow, ClearLanes(low)),
                                          wasm_v128_or(opaqueHigh, ClearLanes(high))))) {
      wasm_v128_store(to + i, wasm_v128_bitselect(wasm_v128_and(low, rgb), wasm_v128_load(to + i), opaqueLow));
      wasm_v128_store(to + i + 4,
                      wasm_v128_bitselect(wasm_v128_and(high, rgb), wasm_v128_load(to + i + 4), opaqueHigh));
      continue;
    }
    for (int k = i; k < i + 8; ++k) PutPixel(from[k], to[k]);
  }
  for (; i < count; ++i) PutPixel(from[i], to[i]);
}

}  // namespace

void CompositeSimd128(const ArgbImage& image, const RgbTarget& target, const CompositePlan& plan) {
  if (!plan.sameSize) {
    CompositeRows(image, target, plan);
    return;
  }
  const int count = plan.right - plan.left;
  for (int ty = plan.top; ty < plan.bottom; ++ty) {
    CompositeRowOnce(SourceRow(image, ty - plan.dy) + (plan.left - plan.dx), TargetRow(target, ty) + plan.left, count);
  }
}

}  // namespace gdiplus

#endif  // FIRE_GDIPLUS_SIMD128
