#include "engine/heat_field.h"

#include <algorithm>

#include "engine/round_half_even.h"

namespace engine {
namespace {

constexpr float kSeedSpan = 25.0f;
constexpr float kSeedBase = 80.0f;
constexpr float kSparkCountSpan = 50.0f;
constexpr int kSparkHeat = 255;

template <typename Cell>
Cell SeedValue(UniformSource& random) {
  const auto r = static_cast<double>(random.Next());
  return static_cast<Cell>(RoundHalfEven(r * static_cast<double>(kSeedSpan) + static_cast<double>(kSeedBase)));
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

int SparkCount(UniformSource& random) {
  const auto r = static_cast<double>(random.Next());
  return RoundHalfEven(r * static_cast<double>(kSparkCountSpan));
}

}  // namespace

FireHeatField MakeFireHeatField(int width, int height) { return FireHeatField(width, height, width, height); }

EmberluxHeatField MakeEmberluxHeatField(int width, int height) {
  return EmberluxHeatField(width, height, std::max(501, width + 1), std::max(401, height));
}

void SeedBottomRows(FireHeatField& field, UniformSource& random) {
  const int h = field.Height();
  for (int x = 0; x < field.Width(); ++x) {
    field.At(x, h - 1) = SeedValue<std::int32_t>(random);
    field.At(x, h - 2) = SeedValue<std::int32_t>(random);
    field.At(x, h - 3) = SeedValue<std::int32_t>(random);
  }
}

void SeedBottomRows(EmberluxHeatField& field, UniformSource& random) {
  const int h = field.Height();
  for (int x = 0; x < field.Width(); ++x) {
    field.At(x, h - 3) = SeedValue<std::int16_t>(random);
    field.At(x, h - 2) = SeedValue<std::int16_t>(random);
    field.At(x, h - 1) = SeedValue<std::int16_t>(random);
  }
}

void ScatterSparks(FireHeatField& field, UniformSource& random) {
  const int n = SparkCount(random);
  const double span = field.Width() - 2;
  for (int i = 0; i <= n; ++i) {
    const auto r = static_cast<double>(random.Next());
    StampSpark(field, RoundHalfEven(span * r));
  }
}

void ScatterSparks(EmberluxHeatField& field, UniformSource& random) {
  const int n = SparkCount(random);
  const double span = field.Width() - 2;
  for (int i = 0; i <= n; ++i) {
    const auto r = static_cast<double>(random.Next());
    StampSpark(field, RoundHalfEven(r * span + 1.0));
  }
}

}  // namespace engine
