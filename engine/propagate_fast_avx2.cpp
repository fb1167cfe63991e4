// The AVX2 kernel: the SSE2 operations in their VEX form, with a one-
// instruction lane shift, the sweep in units of two groups per 256-bit
// register, and blocks of 16 columns moved between rows and column order in
// 256-bit registers. (Gathers were measured slower than
// four scalar lookups for the pixels.) Only this file
// is compiled for AVX2; the dispatcher calls it once the processor (and its
// operating system) have been seen to support it.

#include "engine/propagate_fast.h"

#if FIRE_ENGINE_X86

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

// Everything from here on is compiled for AVX2: GCC takes the target for
// the rest of the file, Clang as an attribute of each function declared until
// the pop at the end. The headers above keep the baseline instruction set.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

#include "engine/propagate_strip.h"
#include "engine/simd_sse2_ops.h"

namespace engine::fast {
namespace {

struct Avx2Ops : Sse2Ops {
  static constexpr bool kWide = true;
  using W = __m256i;

  static V Shift1(V a, V e) { return _mm_alignr_epi8(e, a, 2); }

  // The sweep works on units of two groups, one in each half of a 256-bit
  // register, both on the same column; the shifts work within halves.
  static constexpr int kLanes = 2;
  using U = W;
  using Sse2Ops::Add;
  using Sse2Ops::Cool;
  using Sse2Ops::ShiftOut;
  static W Add(W a, W b) { return _mm256_add_epi16(a, b); }
  static W Shift1(W a, W e) { return _mm256_alignr_epi8(e, a, 2); }
  static W ShiftOut(W e) { return _mm256_srli_si256(e, 2); }
  static W Cool(W s) { return _mm256_subs_epu16(_mm256_srli_epi16(s, 3), _mm256_set1_epi16(1)); }
  static W LoadUnit(const std::int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void StoreUnit(std::int16_t* p, W w) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), w); }
  // The cells below each group: for the lower group of the unit's column
  // the upper group's cells in `left`, for the upper one those at p.
  static W Below(W left, const std::int16_t* p) {
    return _mm256_permute2x128_si256(left, _mm256_castsi128_si256(Load(p)), 0x21);
  }
  static void StoreCells(std::int16_t* p, V v) { Store(p, v); }
  static void StoreCells(std::int32_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_cvtepu16_epi32(v));
  }

  // Whether n cells from p are all 0, 64 cells (or 128 bytes) per test.
  template <typename Cell>
  static bool AllZero(const Cell* p, int n) {
    constexpr int kPerBlock = 128 / static_cast<int>(sizeof(Cell));
    int x = 0;
    for (; x + kPerBlock <= n; x += kPerBlock) {
      const auto* q = reinterpret_cast<const __m256i*>(p + x);
      const W any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(q), _mm256_loadu_si256(q + 1)),
                                    _mm256_or_si256(_mm256_loadu_si256(q + 2), _mm256_loadu_si256(q + 3)));
      if (!_mm256_testz_si256(any, any)) return false;
    }
    return Sse2Ops::AllZero(p + x, n - x);
  }
  static void Fill(std::int32_t* p, int n, std::int32_t value) {
    const W v = _mm256_set1_epi32(value);
    int i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v);
    Sse2Ops::Fill(p + i, n - i, value);
  }

  // Two 8 x 8 transposes side by side, one in each 128-bit half.
  static void TransposeWide(W (&m)[8]) {
    const W a0 = _mm256_unpacklo_epi16(m[0], m[1]);
    const W a1 = _mm256_unpackhi_epi16(m[0], m[1]);
    const W a2 = _mm256_unpacklo_epi16(m[2], m[3]);
    const W a3 = _mm256_unpackhi_epi16(m[2], m[3]);
    const W a4 = _mm256_unpacklo_epi16(m[4], m[5]);
    const W a5 = _mm256_unpackhi_epi16(m[4], m[5]);
    const W a6 = _mm256_unpacklo_epi16(m[6], m[7]);
    const W a7 = _mm256_unpackhi_epi16(m[6], m[7]);
    const W b0 = _mm256_unpacklo_epi32(a0, a2);
    const W b1 = _mm256_unpackhi_epi32(a0, a2);
    const W b2 = _mm256_unpacklo_epi32(a1, a3);
    const W b3 = _mm256_unpackhi_epi32(a1, a3);
    const W b4 = _mm256_unpacklo_epi32(a4, a6);
    const W b5 = _mm256_unpackhi_epi32(a4, a6);
    const W b6 = _mm256_unpacklo_epi32(a5, a7);
    const W b7 = _mm256_unpackhi_epi32(a5, a7);
    m[0] = _mm256_unpacklo_epi64(b0, b4);
    m[1] = _mm256_unpackhi_epi64(b0, b4);
    m[2] = _mm256_unpacklo_epi64(b1, b5);
    m[3] = _mm256_unpackhi_epi64(b1, b5);
    m[4] = _mm256_unpacklo_epi64(b2, b6);
    m[5] = _mm256_unpackhi_epi64(b2, b6);
    m[6] = _mm256_unpacklo_epi64(b3, b7);
    m[7] = _mm256_unpackhi_epi64(b3, b7);
  }

  static W LoadWideCells(const std::int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static W LoadWideCells(const std::int32_t* p) {
    // The pack works within halves; the permute puts the four quarters in order.
    const W packed = _mm256_packs_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8)));
    return _mm256_permute4x64_epi64(packed, 0xD8);
  }
  static void StoreWideCells(std::int16_t* p, W v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static void StoreWideCells(std::int32_t* p, W v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_cvtepu16_epi32(_mm256_castsi256_si128(v)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 8), _mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1)));
  }

  // Eight rows of 16 cells from column x on, into 16 columns of eight.
  template <typename Cell>
  static void LoadWide(const Cell* const (&rows)[8], int x, std::int16_t* const (&columns)[16]) {
    W m[8];
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) m[r] = LoadWideCells(rows[r] + x);
    TransposeWide(m);
#pragma GCC unroll 8
    for (int c = 0; c < 8; ++c) {
      Store(columns[c], _mm256_castsi256_si128(m[c]));
      Store(columns[c + 8], _mm256_extracti128_si256(m[c], 1));
    }
  }

  // 16 columns of eight back into eight rows from column x on, with their
  // pixels; a null row is left alone.
  template <typename Cell>
  static void StoreWide(std::int16_t* const (&columns)[16], Cell* const (&rows)[8],
                        std::int32_t* const (&pixels)[8], int x, const std::int32_t* table) {
    W m[8];
#pragma GCC unroll 8
    for (int c = 0; c < 8; ++c) m[c] = _mm256_inserti128_si256(_mm256_castsi128_si256(Load(columns[c])), Load(columns[c + 8]), 1);
    TransposeWide(m);
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
      if (rows[r] == nullptr) continue;
      StoreWideCells(rows[r] + x, m[r]);
      MapPixels(pixels[r] + x, _mm256_castsi256_si128(m[r]), table);
      MapPixels(pixels[r] + x + 8, _mm256_extracti128_si256(m[r], 1), table);
    }
  }
};

}  // namespace

void SweepAvx2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<Avx2Ops>(field, table, surface);
}

void SweepAvx2(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<Avx2Ops>(field, table, surface);
}

int SweepAvx2(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove) {
  return SweepInStrips<Avx2Ops>(field, table, surface, coldAbove);
}

void ReserveAvx2(std::size_t fieldWidth) { ReserveStrips<Avx2Ops>(fieldWidth); }

}  // namespace engine::fast

#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif
