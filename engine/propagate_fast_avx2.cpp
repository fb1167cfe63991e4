// The AVX2 kernel: the SSE2 operations in their VEX form, with a one-
// instruction lane shift and 256-bit widening of cells. (Gathers were
// measured slower than four scalar lookups for the pixels.) Only this file
// is compiled for AVX2; the dispatcher calls it once the processor (and its
// operating system) have been seen to support it.

#include "engine/propagate_fast.h"

#if FIRE_ENGINE_X86

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#pragma GCC target("avx2")

#include "engine/propagate_strip.h"
#include "engine/simd_sse2_ops.h"

namespace engine::fast {
namespace {

struct Avx2Ops : Sse2Ops {
  static V Shift1(V a, V e) { return _mm_alignr_epi8(e, a, 2); }
  static void StoreCells(std::int16_t* p, V v) { Store(p, v); }
  static void StoreCells(std::int32_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_cvtepu16_epi32(v));
  }
};

}  // namespace

void SweepAvx2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<Avx2Ops>(field, table, surface);
}

void SweepAvx2(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<Avx2Ops>(field, table, surface);
}

}  // namespace engine::fast

#endif
