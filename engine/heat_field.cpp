#include "engine/heat_field.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "engine/propagate_fast.h"
#include "engine/round_half_even.h"

namespace engine {
namespace {

// The constants are single-precision, and whole.
constexpr float kSeedSpanFloat = 25.0f;
constexpr float kSeedBaseFloat = 80.0f;
constexpr float kSparkCountSpanFloat = 50.0f;
constexpr auto kSeedSpan = static_cast<std::uint32_t>(kSeedSpanFloat);
constexpr auto kSeedBase = static_cast<std::uint32_t>(kSeedBaseFloat);
constexpr auto kSparkCountSpan = static_cast<std::uint32_t>(kSparkCountSpanFloat);
constexpr int kSparkHeat = 255;

// Each phase is written once over the source type. A RandomSource's draw is
// a whole number of units of 2^-24, and every product and sum the phases
// form from it is exact in double precision; for that source they are formed
// exactly in 64-bit integers with 24 fraction bits instead, which round to
// the same integers without floating-point conversions.
template <typename Source>
constexpr bool kDrawsInUnits = std::is_same_v<Source, RandomSource>;

// RoundHalfEven(r * scale + offset) for a draw r; scale and offset are whole.
template <typename Source>
std::int32_t RoundedDraw(Source& random, std::uint32_t scale, std::uint32_t offset) {
  if constexpr (kDrawsInUnits<Source>) {
    return RoundHalfEvenFixed<RandomSource::kUnitBits>(std::uint64_t{random.NextUnits()} * scale +
                                                       (std::uint64_t{offset} << RandomSource::kUnitBits));
  } else {
    const double r = static_cast<double>(random.Next());
    return RoundHalfEven(r * static_cast<double>(scale) + static_cast<double>(offset));
  }
}

template <typename Cell, typename Source>
Cell SeedValue(Source& random) {
  if constexpr (kDrawsInUnits<Source>) {
    return static_cast<Cell>(RoundedDraw(random, kSeedSpan, kSeedBase));
  } else {
    const double r = static_cast<double>(random.Next());
    return static_cast<Cell>(
        RoundHalfEven(r * static_cast<double>(kSeedSpanFloat) + static_cast<double>(kSeedBaseFloat)));
  }
}

// Sets columns c-1 ... c+1 of the three bottom rows by plain index arithmetic
// on the storage: in the Fire field column -1 is the last cell of the row above.
template <typename Cell>
void StampSpark(HeatField<Cell>& field, int column) {
  Cell* cells = field.Data();
  const std::ptrdiff_t rowLength = field.RowLength();
  for (int y = field.Height() - 3; y <= field.Height() - 1; ++y) {
    for (int x = column - 1; x <= column + 1; ++x) {
      cells[y * rowLength + x] = static_cast<Cell>(kSparkHeat);
    }
  }
}

// The scratch of the sweep that frames on this thread will use, made ready
// with the field, so that frames allocate nothing, the first one included.
void ReserveSweep(int width) {
  fast::ReserveScratch(fast::SelectedKernel(), static_cast<std::size_t>(std::max(width, 0)));
}

template <typename Source>
int SparkCount(Source& random) {
  if constexpr (kDrawsInUnits<Source>) {
    return RoundedDraw(random, kSparkCountSpan, 0);
  } else {
    const double r = static_cast<double>(random.Next());
    return RoundHalfEven(r * static_cast<double>(kSparkCountSpanFloat));
  }
}

template <typename Source>
void SeedFire(FireHeatField& field, Source& random) {
  const int h = field.Height();
  for (int x = 0; x < field.Width(); ++x) {
    field.At(x, h - 1) = SeedValue<std::int32_t>(random);
    field.At(x, h - 2) = SeedValue<std::int32_t>(random);
    field.At(x, h - 3) = SeedValue<std::int32_t>(random);
  }
}

template <typename Source>
void SeedEmberlux(EmberluxHeatField& field, Source& random) {
  const int h = field.Height();
  for (int x = 0; x < field.Width(); ++x) {
    field.At(x, h - 3) = SeedValue<std::int16_t>(random);
    field.At(x, h - 2) = SeedValue<std::int16_t>(random);
    field.At(x, h - 1) = SeedValue<std::int16_t>(random);
  }
}

// In units only for a span W - 2 that is not negative (every field of the
// design); the narrower fields outside it keep the floating route.
template <typename Source>
void SparksFire(FireHeatField& field, Source& random) {
  const int n = SparkCount(random);
  const double span = field.Width() - 2;
  for (int i = 0; i <= n; ++i) {
    if constexpr (kDrawsInUnits<Source>) {
      if (span >= 0.0) {
        StampSpark(field, RoundedDraw(random, static_cast<std::uint32_t>(field.Width() - 2), 0));
        continue;
      }
    }
    const double r = static_cast<double>(random.Next());
    StampSpark(field, RoundHalfEven(span * r));
  }
}

template <typename Source>
void SparksEmberlux(EmberluxHeatField& field, Source& random) {
  const int n = SparkCount(random);
  const double span = field.Width() - 2;
  for (int i = 0; i <= n; ++i) {
    if constexpr (kDrawsInUnits<Source>) {
      if (span >= 0.0) {
        StampSpark(field, RoundedDraw(random, static_cast<std::uint32_t>(field.Width() - 2), 1));
        continue;
      }
    }
    const double r = static_cast<double>(random.Next());
    StampSpark(field, RoundHalfEven(r * span + 1.0));
  }
}

}  // namespace

FireHeatField MakeFireHeatField(int width, int height) {
  ReserveSweep(width);
  return FireHeatField(width, height, width, height);
}

EmberluxHeatField MakeEmberluxHeatField(int width, int height) {
  ReserveSweep(width);
  return EmberluxHeatField(width, height, std::max(501, width + 1), std::max(401, height));
}

void SeedBottomRows(FireHeatField& field, UniformSource& random) { SeedFire(field, random); }
void SeedBottomRows(FireHeatField& field, RandomSource& random) { SeedFire(field, random); }
void SeedBottomRows(EmberluxHeatField& field, UniformSource& random) { SeedEmberlux(field, random); }
void SeedBottomRows(EmberluxHeatField& field, RandomSource& random) { SeedEmberlux(field, random); }

void ScatterSparks(FireHeatField& field, UniformSource& random) { SparksFire(field, random); }
void ScatterSparks(FireHeatField& field, RandomSource& random) { SparksFire(field, random); }
void ScatterSparks(EmberluxHeatField& field, UniformSource& random) { SparksEmberlux(field, random); }
void ScatterSparks(EmberluxHeatField& field, RandomSource& random) { SparksEmberlux(field, random); }

}  // namespace engine
