// The vector kernel: the strip sweep on eight 16-bit lanes written with the
// compilers' generic vector types, so that one source becomes NEON on
// aarch64, SIMD128 on WebAssembly (built with -msimd128) and SSE2 on
// x86-64. Lane shifts, transposes, widening and narrowing are shuffles and
// conversions the compilers map onto each instruction set's own.

#include "engine/propagate_fast.h"

#if FIRE_ENGINE_VECTOR

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/propagate_strip.h"

namespace engine::fast {
namespace {

// Lanes are unsigned: cells hold 0 ... 255 and the sums stay below 2048.
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using I32x4 = std::int32_t __attribute__((vector_size(16)));
using U64x2 = std::uint64_t __attribute__((vector_size(16)));

template <typename T>
T LoadBytes(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void StoreBytes(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

struct VectorOps {
  // Eight groups of eight rows per strip: eight independent chains per step.
  static constexpr int kGroups = 8;
  using V = U16x8;

  static V Load(const std::int16_t* p) { return LoadBytes<V>(p); }
  static void Store(std::int16_t* p, V v) { StoreBytes(p, v); }
  static V Add(V a, V b) { return a + b; }
  // Lanes 1 ... 7 of e, then 0.
  static V ShiftOut(V e) { return __builtin_shufflevector(e, V{}, 1, 2, 3, 4, 5, 6, 7, 8); }
  // Lanes 1 ... 7 of a, then lane 0 of e. GCC builds this shuffle of two
  // registers for SSE2 from lane extracts and inserts, but the two byte
  // shifts and an OR from their halves, so there it gets those.
  static V Shift1(V a, V e) {
#if defined(__SSE2__) && !defined(__clang__)
    return ShiftOut(a) | __builtin_shufflevector(V{}, e, 0, 1, 2, 3, 4, 5, 6, 8);
#else
    return __builtin_shufflevector(a, e, 1, 2, 3, 4, 5, 6, 7, 8);
#endif
  }
  // The eighth, less one where it is not 0 (a comparison's true lanes are
  // all ones, that is -1).
  static V Cool(V s) {
    const V eighth = s >> 3;
    return eighth + reinterpret_cast<V>(eighth != 0);
  }

  // Interleaving pairs of 16-, 32- and 64-bit lanes, as in an 8 x 8
  // transpose from unpack instructions.
  static V Low16(V a, V b) { return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11); }
  static V High16(V a, V b) { return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15); }
  static V Low32(V a, V b) {
    return reinterpret_cast<V>(__builtin_shufflevector(reinterpret_cast<U32x4>(a), reinterpret_cast<U32x4>(b), 0, 4, 1, 5));
  }
  static V High32(V a, V b) {
    return reinterpret_cast<V>(__builtin_shufflevector(reinterpret_cast<U32x4>(a), reinterpret_cast<U32x4>(b), 2, 6, 3, 7));
  }
  static V Low64(V a, V b) {
    return reinterpret_cast<V>(__builtin_shufflevector(reinterpret_cast<U64x2>(a), reinterpret_cast<U64x2>(b), 0, 2));
  }
  static V High64(V a, V b) {
    return reinterpret_cast<V>(__builtin_shufflevector(reinterpret_cast<U64x2>(a), reinterpret_cast<U64x2>(b), 1, 3));
  }

  static void Transpose(V (&m)[8]) {
    const V a0 = Low16(m[0], m[1]);
    const V a1 = High16(m[0], m[1]);
    const V a2 = Low16(m[2], m[3]);
    const V a3 = High16(m[2], m[3]);
    const V a4 = Low16(m[4], m[5]);
    const V a5 = High16(m[4], m[5]);
    const V a6 = Low16(m[6], m[7]);
    const V a7 = High16(m[6], m[7]);
    const V b0 = Low32(a0, a2);
    const V b1 = High32(a0, a2);
    const V b2 = Low32(a1, a3);
    const V b3 = High32(a1, a3);
    const V b4 = Low32(a4, a6);
    const V b5 = High32(a4, a6);
    const V b6 = Low32(a5, a7);
    const V b7 = High32(a5, a7);
    m[0] = Low64(b0, b4);
    m[1] = High64(b0, b4);
    m[2] = Low64(b1, b5);
    m[3] = High64(b1, b5);
    m[4] = Low64(b2, b6);
    m[5] = High64(b2, b6);
    m[6] = Low64(b3, b7);
    m[7] = High64(b3, b7);
  }

  static V LoadCells(const std::int16_t* p) { return Load(p); }
  // 32-bit cells (0 ... 255) narrowed to 16 bits: the low halves, the even
  // 16-bit lanes of a little-endian word.
  static V LoadCells(const std::int32_t* p) {
    return __builtin_shufflevector(LoadBytes<V>(p), LoadBytes<V>(p + 4), 0, 2, 4, 6, 8, 10, 12, 14);
  }
  static void StoreCells(std::int16_t* p, V v) { Store(p, v); }
  // And widened again, each lane followed by a zero high half.
  static void StoreCells(std::int32_t* p, V v) {
    StoreBytes(p, __builtin_shufflevector(v, V{}, 0, 8, 1, 9, 2, 10, 3, 11));
    StoreBytes(p + 4, __builtin_shufflevector(v, V{}, 4, 12, 5, 13, 6, 14, 7, 15));
  }

  // Whether n cells from p are all 0, 64 bytes per test.
  template <typename Cell>
  static bool AllZero(const Cell* p, int n) {
    constexpr int kPerBlock = 64 / static_cast<int>(sizeof(Cell));
    int x = 0;
    for (; x + kPerBlock <= n; x += kPerBlock) {
      const U64x2 any = LoadBytes<U64x2>(p + x) | LoadBytes<U64x2>(p + x + kPerBlock / 4) |
                        LoadBytes<U64x2>(p + x + kPerBlock / 2) | LoadBytes<U64x2>(p + x + 3 * kPerBlock / 4);
      if ((any[0] | any[1]) != 0) return false;
    }
    for (; x < n; ++x) {
      if (p[x] != 0) return false;
    }
    return true;
  }
  static void Fill(std::int32_t* p, int n, std::int32_t value) {
    const I32x4 v = I32x4{} + value;
    int i = 0;
    for (; i + 4 <= n; i += 4) StoreBytes(p + i, v);
    for (; i < n; ++i) p[i] = value;
  }

  // Table lookups lane by lane, the colours gathered into two registers.
  static void MapPixels(std::int32_t* pixels, V v, const std::int32_t* table) {
    StoreBytes(pixels, I32x4{table[v[0]], table[v[1]], table[v[2]], table[v[3]]});
    StoreBytes(pixels + 4, I32x4{table[v[4]], table[v[5]], table[v[6]], table[v[7]]});
  }
};

}  // namespace

void SweepVector(FireHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<VectorOps>(field, table, surface);
}

void SweepVector(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<VectorOps>(field, table, surface);
}

int SweepVector(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove) {
  return SweepInStrips<VectorOps>(field, table, surface, coldAbove);
}

void ReserveVector(std::size_t fieldWidth) { ReserveStrips<VectorOps>(fieldWidth); }

}  // namespace engine::fast

#endif
