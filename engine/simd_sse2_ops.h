#pragma once

// Eight 16-bit lanes in an SSE2 register: the vector operations of the strip
// sweep. Included by the kernels' source files after they have chosen their
// instruction set, so that each gets its own copy (hence the unnamed namespace).

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace engine::fast {
namespace {

struct Sse2Ops {
  // Eight groups of eight rows per strip: eight independent chains per step.
  static constexpr int kGroups = 8;
  using V = __m128i;

  static V Load(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(std::int16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V Add(V a, V b) { return _mm_add_epi16(a, b); }
  // Lanes 1 ... 7 of a, then lane 0 of e.
  static V Shift1(V a, V e) { return _mm_or_si128(_mm_srli_si128(a, 2), _mm_slli_si128(e, 14)); }
  // Lanes 1 ... 7 of e, then 0.
  static V ShiftOut(V e) { return _mm_srli_si128(e, 2); }
  // Sums are never negative: the eighth by a logical shift, less one with
  // unsigned saturation at 0.
  static V Cool(V s) { return _mm_subs_epu16(_mm_srli_epi16(s, 3), _mm_set1_epi16(1)); }

  static void Transpose(V (&m)[8]) {
    const V a0 = _mm_unpacklo_epi16(m[0], m[1]);
    const V a1 = _mm_unpackhi_epi16(m[0], m[1]);
    const V a2 = _mm_unpacklo_epi16(m[2], m[3]);
    const V a3 = _mm_unpackhi_epi16(m[2], m[3]);
    const V a4 = _mm_unpacklo_epi16(m[4], m[5]);
    const V a5 = _mm_unpackhi_epi16(m[4], m[5]);
    const V a6 = _mm_unpacklo_epi16(m[6], m[7]);
    const V a7 = _mm_unpackhi_epi16(m[6], m[7]);
    const V b0 = _mm_unpacklo_epi32(a0, a2);
    const V b1 = _mm_unpackhi_epi32(a0, a2);
    const V b2 = _mm_unpacklo_epi32(a1, a3);
    const V b3 = _mm_unpackhi_epi32(a1, a3);
    const V b4 = _mm_unpacklo_epi32(a4, a6);
    const V b5 = _mm_unpackhi_epi32(a4, a6);
    const V b6 = _mm_unpacklo_epi32(a5, a7);
    const V b7 = _mm_unpackhi_epi32(a5, a7);
    m[0] = _mm_unpacklo_epi64(b0, b4);
    m[1] = _mm_unpackhi_epi64(b0, b4);
    m[2] = _mm_unpacklo_epi64(b1, b5);
    m[3] = _mm_unpackhi_epi64(b1, b5);
    m[4] = _mm_unpacklo_epi64(b2, b6);
    m[5] = _mm_unpackhi_epi64(b2, b6);
    m[6] = _mm_unpacklo_epi64(b3, b7);
    m[7] = _mm_unpackhi_epi64(b3, b7);
  }

  static V LoadCells(const std::int16_t* p) { return Load(p); }
  static V LoadCells(const std::int32_t* p) {
    return _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)));
  }
  static void StoreCells(std::int16_t* p, V v) { Store(p, v); }
  static void StoreCells(std::int32_t* p, V v) {
    const V zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi16(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), _mm_unpackhi_epi16(v, zero));
  }
  // Whether n cells from p are all 0, 32 cells (or 64 bytes) per test.
  template <typename Cell>
  static bool AllZero(const Cell* p, int n) {
    constexpr int kPerBlock = 64 / static_cast<int>(sizeof(Cell));
    int x = 0;
    for (; x + kPerBlock <= n; x += kPerBlock) {
      const auto* q = reinterpret_cast<const __m128i*>(p + x);
      const V any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                 _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) return false;
    }
    for (; x < n; ++x) {
      if (p[x] != 0) return false;
    }
    return true;
  }
  static void Fill(std::int32_t* p, int n, std::int32_t value) {
    const V v = _mm_set1_epi32(value);
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
    for (; i < n; ++i) p[i] = value;
  }

  // Table lookups through general registers, four heat values at a time,
  // the colours gathered back into one register for a single store.
  static void MapPixels(std::int32_t* pixels, V v, const std::int32_t* table) {
#if defined(__x86_64__)
    MapFour(pixels, static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)), table);
    MapFour(pixels + 4, static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v))), table);
#else
    const auto word = [](V w) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(w))); };
    MapFour(pixels, word(v) | word(_mm_srli_si128(v, 4)) << 32, table);
    MapFour(pixels + 4, word(_mm_srli_si128(v, 8)) | word(_mm_srli_si128(v, 12)) << 32, table);
#endif
  }

  static void MapFour(std::int32_t* pixels, std::uint64_t heat, const std::int32_t* table) {
    const V c0 = _mm_cvtsi32_si128(table[heat & 0xFFFF]);
    const V c1 = _mm_cvtsi32_si128(table[(heat >> 16) & 0xFFFF]);
    const V c2 = _mm_cvtsi32_si128(table[(heat >> 32) & 0xFFFF]);
    const V c3 = _mm_cvtsi32_si128(table[heat >> 48]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels),
                     _mm_unpacklo_epi64(_mm_unpacklo_epi32(c0, c1), _mm_unpacklo_epi32(c2, c3)));
  }
};

}  // namespace
}  // namespace engine::fast
