// The portable kernel: the strip sweep on plain arrays of eight lanes, for
// processors without a vector kernel of their own.

#include <cstddef>
#include <cstdint>

#include "engine/propagate_strip.h"

namespace engine::fast {
namespace {

// Runs the strip sweep without vector instructions, each operation a plain loop over eight 16-bit
// lanes. StripJob brings rows into column order with LoadCells and Transpose, sums and cools
// neighbours there, then transposes back for StoreCells and MapPixels. As no kLanes, U or kWide is
// declared, it works in units of one group and blocks of eight columns.
struct ScalarOps {
  // Strips of 32 rows; being equal to StripJob's kTopGroups, this compiles out the handover to
  // shorter strips.
  static constexpr int kGroups = 4;
  struct V {
    std::int16_t lane[8];
  };

  static V Load(const std::int16_t* p) {
    V v;
    for (int i = 0; i < 8; ++i) v.lane[i] = p[i];
    return v;
  }
  static void Store(std::int16_t* p, const V& v) {
    for (int i = 0; i < 8; ++i) p[i] = v.lane[i];
  }
  static V Add(const V& a, const V& b) {
    V v;
    // The addition is done in int; eight cells of at most 255 sum to 2040, so the narrowing loses
    // nothing.
    for (int i = 0; i < 8; ++i) v.lane[i] = static_cast<std::int16_t>(a.lane[i] + b.lane[i]);
    return v;
  }
  // Lanes 1 ... 7 of a, then lane 0 of e.
  static V Shift1(const V& a, const V& e) {
    V v;
    for (int i = 0; i < 7; ++i) v.lane[i] = a.lane[i + 1];
    v.lane[7] = e.lane[0];
    return v;
  }
  // Lanes 1 ... 7 of e, then 0.
  static V ShiftOut(const V& e) {
    V v;
    for (int i = 0; i < 7; ++i) v.lane[i] = e.lane[i + 1];
    v.lane[7] = 0;
    return v;
  }
  // The truncated eighth, less one, never below 0.
  static V Cool(const V& s) {
    V v;
    for (int i = 0; i < 8; ++i) {
      // A sum of 2040 gives 255, then 254; sums below 16 all end at 0.
      const int eighth = s.lane[i] / 8;
      v.lane[i] = static_cast<std::int16_t>(eighth > 0 ? eighth - 1 : 0);
    }
    return v;
  }
  static void Transpose(V (&m)[8]) {
    for (int r = 0; r < 8; ++r) {
      // Starting past the diagonal swaps each pair once; a full loop would swap it back.
      for (int c = r + 1; c < 8; ++c) {
        const std::int16_t t = m[r].lane[c];
        m[r].lane[c] = m[c].lane[r];
        m[c].lane[r] = t;
      }
    }
  }
  template <typename Cell>
  static V LoadCells(const Cell* p) {
    V v;
    for (int i = 0; i < 8; ++i) v.lane[i] = static_cast<std::int16_t>(p[i]);
    return v;
  }
  template <typename Cell>
  static void StoreCells(Cell* p, const V& v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<Cell>(v.lane[i]);
  }
  template <typename Cell>
  static bool AllZero(const Cell* p, int n) {
    // One branch per 32 cells: the OR of a block, then the test.
    int x = 0;
    for (; x + 32 <= n; x += 32) {
      unsigned any = 0;
      for (int i = 0; i < 32; ++i) any |= static_cast<unsigned>(p[x + i]);
      if (any != 0) return false;
    }
    for (; x < n; ++x) {
      if (p[x] != 0) return false;
    }
    return true;
  }
  static void Fill(std::int32_t* p, int n, std::int32_t value) {
    for (int i = 0; i < n; ++i) p[i] = value;
  }
  static void MapPixels(std::int32_t* pixels, const V& v, const std::int32_t* table) {
    // Lanes index the table unchecked, so they must not be negative: the cast would turn -1 into a
    // huge index.
    for (int i = 0; i < 8; ++i) pixels[i] = table[static_cast<std::size_t>(v.lane[i])];
  }
};

}  // namespace

void SweepScalar(FireHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<ScalarOps>(field, table, surface);
}

void SweepScalar(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  SweepInStrips<ScalarOps>(field, table, surface);
}

int SweepScalar(FireHeatField& field, const ColorTable& table, const PixelSurface& surface, int coldAbove) {
  return SweepInStrips<ScalarOps>(field, table, surface, coldAbove);
}

// Sizes the calling thread's scratch only; each sweep makes the same reservation itself.
void ReserveScalar(std::size_t fieldWidth) { ReserveStrips<ScalarOps>(fieldWidth); }

}  // namespace engine::fast
