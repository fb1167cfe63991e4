// The SSE2 kernel. On i686 SSE2 is not part of the baseline, so this file
// asks for it itself; the dispatcher only calls it once the processor has
// been seen to have it.

#include "engine/propagate_fast.h"

#if FIRE_ENGINE_X86

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

// Everything from here on is compiled for SSE2: GCC takes the target for
// the rest of the file, Clang as an attribute of each function declared until
// the pop at the end. The headers above keep the baseline instruction set.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#elif !defined(__SSE2__)
#pragma GCC target("sse2")
#endif

#include "engine/propagate_strip.h"
#include "engine/simd_sse2_ops.h"

namespace engine::fast {

void SweepSse2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<Sse2Ops>(field, table, surface);
}

void SweepSse2(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<Sse2Ops>(field, table, surface);
}

int SweepSse2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove) {
  return SweepInStrips<Sse2Ops>(field, table, surface, coldAbove);
}

void ReserveSse2(std::size_t fieldWidth) { ReserveStrips<Sse2Ops>(fieldWidth); }

}  // namespace engine::fast

#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif
