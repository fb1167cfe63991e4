// The AVX2 kernel of DrawImageOver's pixel loops: the same loops, compiled
// for AVX2 (the compiler vectorises them 256 bits wide). Only this file is
// built for AVX2; DrawImageOver calls it once the processor (and its
// operating system) have been seen to support it.

#include "platform/software/gdiplus/compositing_kernels.h"

#if FIRE_GDIPLUS_X86

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

// From here on everything is compiled for AVX2: GCC takes the target for
// the rest of the file, Clang as an attribute of each function declared until
// the pop at the end. The standard headers above keep the baseline.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

#include "platform/software/gdiplus/compositing_rows.h"

namespace gdiplus {

void CompositeAvx2(const ArgbImage& image, const RgbTarget& target, const CompositePlan& plan) {
  CompositeRows(image, target, plan);
}

}  // namespace gdiplus

#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif  // FIRE_GDIPLUS_X86
