// Fire's sweep of only the rows that may hold heat (PropagateAndMap with the
// row above which every cell is 0) against the plain loop's whole sweep:
// every kernel, tall and small fields over many frames with bursts of sparks
// and quiet spells in which the heat sinks again, the row returned (the
// first that holds heat), and warm cells above a cold gap that a bound below
// them must still reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/propagate_fast.h"
#include "kernel_pin.h"
#include "scripted_source.h"

namespace {

using engine::fast::Kernel;

constexpr float kLastDraw = 0.99999994f;

// Distinct entries, table[0] included, so a pixel left unwritten shows.
engine::ColorTable DistinctTable() {
  engine::ColorTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::int32_t>(0x01000000u + i * 0x010203u);
  return table;
}

// The first row holding any heat; H when none does.
int FirstHotRow(const engine::FireHeatField& field) {
  for (int y = 0; y < field.Height(); ++y) {
    for (int x = 0; x < field.Width(); ++x) {
      if (field.At(x, y) != 0) return y;
    }
  }
  return field.Height();
}

enum class Weather { kBursts, kQuiet, kMixed };

// One frame's draws: in bursts 51 sparks at full heat and the hottest seeds,
// when quiet one spark and the coolest seeds, mixed anything.
std::vector<float> FrameDraws(int width, Weather weather, std::mt19937& random) {
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::vector<float> draws;
  for (int i = 0; i < 3 * width; ++i) {
    draws.push_back(weather == Weather::kBursts ? kLastDraw : weather == Weather::kQuiet ? 0.0f : uniform(random));
  }
  const int sparks = weather == Weather::kBursts ? 51 : weather == Weather::kQuiet ? 1 : 1 + static_cast<int>(random() % 51);
  draws.push_back(static_cast<float>(sparks - 1) / 50.0f);
  for (int i = 0; i < sparks; ++i) {
    // The edge columns now and then (Fire's spark at column 0 also heats
    // column W-1 of rows H-4 ... H-2).
    draws.push_back(i == 0 && random() % 4 == 0 ? 0.0f : std::min(uniform(random), kLastDraw));
  }
  return draws;
}

struct FieldCase {
  const char* name;
  int width;
  int height;
  int frames;
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class ColdRows : public testing::TestWithParam<std::tuple<Kernel, FieldCase>> {
 protected:
  void SetUp() override {
    if (!engine::fast::IsSupported(std::get<0>(GetParam()))) {
      GTEST_SKIP() << engine::fast::KernelName(std::get<0>(GetParam())) << " is not supported on this processor";
    }
  }
};

// Frames of a fresh field: bursts that drive the heat up, quiet spells that
// let it sink (rows that were hot and are cold again), random weather, each
// compared after every frame, field and pixels, with the plain loop's whole
// sweep of the same draws, and the row returned against the first that
// holds heat.
TEST_P(ColdRows, FramesMatchTheWholeSweepAndTheRowsAboveTheBoundStayCold) {
  const Kernel kernel = std::get<0>(GetParam());
  const FieldCase& c = std::get<1>(GetParam());
  KernelPin pin(kernel);
  const engine::ColorTable table = DistinctTable();
  engine::FireHeatField banded = engine::MakeFireHeatField(c.width, c.height);
  engine::FireHeatField whole = banded;
  const std::size_t count = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
  // Both surfaces start as table[0], as the saver's zero-filled pixels are
  // DIB entry 0.
  std::vector<std::int32_t> bandedPixels(count, table[0]);
  std::vector<std::int32_t> wholePixels(count, table[0]);
  const auto stride = static_cast<std::ptrdiff_t>(c.width) * 4;
  const engine::PixelSurface bandedSurface{reinterpret_cast<std::byte*>(bandedPixels.data()), stride};
  const engine::PixelSurface wholeSurface{reinterpret_cast<std::byte*>(wholePixels.data()), stride};
  std::mt19937 random(static_cast<std::uint32_t>(c.width * 7919 + c.height));
  int coldAbove = c.height;
  int highest = c.height;
  for (int frame = 0; frame < c.frames; ++frame) {
    const int phase = frame * 6 / c.frames;  // bursts, quiet, mixed, bursts, quiet, mixed
    const Weather weather = phase % 3 == 0 ? Weather::kBursts : phase % 3 == 1 ? Weather::kQuiet : Weather::kMixed;
    const std::vector<float> draws = FrameDraws(c.width, weather, random);
    ScriptedSource bandedSource(draws), wholeSource(draws);
    engine::SeedBottomRows(banded, bandedSource);
    engine::ScatterSparks(banded, bandedSource);
    engine::SeedBottomRows(whole, wholeSource);
    engine::ScatterSparks(whole, wholeSource);
    const int hotBefore = FirstHotRow(whole);
    coldAbove = engine::PropagateAndMap(banded, table, bandedSurface, coldAbove);
    engine::reference::PropagateAndMap(whole, table, wholeSurface);
    const std::string where = std::string(engine::fast::KernelName(kernel)) + " " + c.name + " frame " +
                              std::to_string(frame);
    ASSERT_EQ(std::memcmp(banded.Data(), whole.Data(), banded.StorageSize() * sizeof(std::int32_t)), 0)
        << where << ": the fields differ";
    ASSERT_EQ(bandedPixels, wholePixels) << where << ": the pixels differ";
    const int hot = FirstHotRow(whole);
    highest = std::min(highest, hot);
    ASSERT_EQ(coldAbove, hot) << where << ": not the first row that holds heat";
    // Above where heat is or was, the whole sweep's pixels are table[0]:
    // there nothing has changed that a window would have to show again.
    const int changedFrom = std::min(hotBefore, hot);
    for (std::size_t i = 0; i < static_cast<std::size_t>(changedFrom) * static_cast<std::size_t>(c.width); ++i) {
      ASSERT_EQ(wholePixels[i], table[0]) << where << ": pixel " << i % static_cast<std::size_t>(c.width) << ", "
                                          << i / static_cast<std::size_t>(c.width) << " above the heat";
    }
  }
  // The bursts lifted the heat well clear of the bottom strips (some 170
  // rows: each row up costs heat).
  if (c.width >= 30 && c.height >= 700) {
    EXPECT_LT(highest, c.height - 150) << "the bursts never lifted the heat";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ColdRows,
    testing::Combine(testing::ValuesIn(engine::fast::kAllKernels),
                     testing::Values(FieldCase{"Tall37x1100", 37, 1100, 900}, FieldCase{"Tall130x700", 130, 700, 600},
                                     FieldCase{"Narrow3x400", 3, 400, 300}, FieldCase{"Smallest3x5", 3, 5, 60},
                                     FieldCase{"OneStrip20x36", 20, 36, 120}, FieldCase{"Strips20x69", 20, 69, 120},
                                     FieldCase{"Window494x368", 494, 368, 240})),
    [](const testing::TestParamInfo<std::tuple<Kernel, FieldCase>>& param) {
      return std::string(engine::fast::KernelName(std::get<0>(param.param))) + "_" + std::get<1>(param.param).name;
    });

// Heat high above a cold gap, with a bound at or below it: the sweep passes
// the cold strips in between and still sweeps the warm ones (and, with no
// bound known, the whole field).
struct WarmCase {
  const char* name;
  int warmRow;    // a row of warm cells
  int coldAbove;  // what the caller knows
  int warmFrom = 0;  // the first warm column
};

void PrintTo(const WarmCase& c, std::ostream* out) { *out << c.name; }

class ColdRowsAboveAGap : public testing::TestWithParam<std::tuple<Kernel, WarmCase>> {};

TEST_P(ColdRowsAboveAGap, SweepsTheWarmRowsAboveTheGap) {
  const Kernel kernel = std::get<0>(GetParam());
  const WarmCase& c = std::get<1>(GetParam());
  if (!engine::fast::IsSupported(kernel)) {
    GTEST_SKIP() << engine::fast::KernelName(kernel) << " is not supported on this processor";
  }
  KernelPin pin(kernel);
  constexpr int kWidth = 45;
  constexpr int kHeight = 400;
  const engine::ColorTable table = DistinctTable();
  engine::FireHeatField banded = engine::MakeFireHeatField(kWidth, kHeight);
  for (int x = 0; x < kWidth; ++x) {
    banded.At(x, kHeight - 1) = 90;
    banded.At(x, kHeight - 2) = 95;
    banded.At(x, kHeight - 3) = 100;
    if (x < c.warmFrom) continue;
    banded.At(x, c.warmRow) = 200;
    banded.At(x, c.warmRow + 1) = 180;
  }
  engine::FireHeatField whole = banded;
  std::vector<std::int32_t> bandedPixels(std::size_t{kWidth} * kHeight, table[0]);
  std::vector<std::int32_t> wholePixels(std::size_t{kWidth} * kHeight, table[0]);
  const engine::PixelSurface bandedSurface{reinterpret_cast<std::byte*>(bandedPixels.data()), kWidth * 4};
  const engine::PixelSurface wholeSurface{reinterpret_cast<std::byte*>(wholePixels.data()), kWidth * 4};
  const int returned = engine::PropagateAndMap(banded, table, bandedSurface, c.coldAbove);
  engine::reference::PropagateAndMap(whole, table, wholeSurface);
  EXPECT_EQ(std::memcmp(banded.Data(), whole.Data(), banded.StorageSize() * sizeof(std::int32_t)), 0);
  EXPECT_EQ(bandedPixels, wholePixels);
  EXPECT_EQ(returned, FirstHotRow(whole));
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ColdRowsAboveAGap,
    testing::Combine(testing::ValuesIn(engine::fast::kAllKernels),
                     testing::Values(WarmCase{"BoundAtTheWarmRow", 150, 150}, WarmCase{"BoundAboveTheWarmRow", 150, 20},
                                     WarmCase{"WarmRowInTheTopStrip", 3, 3}, WarmCase{"NothingKnown", 150, 0},
                                     // The heat's top at a 64-row strip's first row (334, 270) and last row
                                     // (333, 269), one off each (the 32-row strips of the scalar kernel
                                     // share these rows), and at an 8-row group's edges inside a strip.
                                     WarmCase{"TopAtAStripsFirstRow", 334, 334}, WarmCase{"TopAtAStripsLastRow", 333, 333},
                                     WarmCase{"TopOneBelowAStripsFirstRow", 335, 335},
                                     // Rows 334 and 335 are 0 before the sweep and warm after it.
                                     WarmCase{"TopTwoBelowAStripsFirstRow", 336, 336},
                                     WarmCase{"TopTwoBelowAnUpperStripsFirstRow", 272, 272},
                                     WarmCase{"TopOneAboveAStripsLastRow", 332, 332},
                                     WarmCase{"TopAtAnUpperStripsFirstRow", 270, 270},
                                     WarmCase{"TopAtAnUpperStripsLastRow", 269, 269},
                                     WarmCase{"TopOneAboveAnUpperStripsFirstRow", 271, 271},
                                     WarmCase{"TopAtAGroupsFirstRow", 318, 318}, WarmCase{"TopAtAGroupsLastRow", 317, 317},
                                     WarmCase{"TopOneBelowAGroupsFirstRow", 319, 319},
                                     WarmCase{"TopInsideAStrip", 300, 300}, WarmCase{"TopNearTheField", 1, 1},
                                     // Warm only in the last few columns (41 ... 43 are swept one by
                                     // one, after the blocks of 8 and 16): the heat climbs into the
                                     // group above there alone.
                                     WarmCase{"WarmOnlyAtTheRightEdge", 318, 318, 42})),
    [](const testing::TestParamInfo<std::tuple<Kernel, WarmCase>>& param) {
      return std::string(engine::fast::KernelName(std::get<0>(param.param))) + "_" + std::get<1>(param.param).name;
    });

// Row H-3 holds phase 1's seeds, not what the last sweep left there: a
// sweep that gives its cells back the seeds' values must still paint them.
// Uniform rows of 12 below make the seeded 10 come out as 10 again
// ((2 * 10 + 6 * 12) / 8 - 1), and the rows above hold what the sweep gives
// them (swept without seeds until nothing changes), so that the sweep
// leaves every cell as it was; the pixels show the cells, but row H-3's
// the colour the last sweep left there.
class ColdRowsSeededRow : public testing::TestWithParam<Kernel> {};

TEST_P(ColdRowsSeededRow, PaintsTheSeededRowWhenTheSweepKeepsItsCells) {
  const Kernel kernel = GetParam();
  if (!engine::fast::IsSupported(kernel)) {
    GTEST_SKIP() << engine::fast::KernelName(kernel) << " is not supported on this processor";
  }
  KernelPin pin(kernel);
  constexpr int kWidth = 70;
  constexpr int kHeight = 90;
  const engine::ColorTable table = DistinctTable();
  engine::FireHeatField banded = engine::MakeFireHeatField(kWidth, kHeight);
  for (int x = 0; x < kWidth; ++x) {
    banded.At(x, kHeight - 1) = 12;
    banded.At(x, kHeight - 2) = 12;
    banded.At(x, kHeight - 3) = 10;
  }
  std::vector<std::int32_t> wholePixels(std::size_t{kWidth} * kHeight, table[0]);
  const engine::PixelSurface wholeSurface{reinterpret_cast<std::byte*>(wholePixels.data()), kWidth * 4};
  bool settled = false;
  for (int sweep = 0; sweep < 1000 && !settled; ++sweep) {
    const engine::FireHeatField before = banded;
    engine::reference::PropagateAndMap(banded, table, wholeSurface);
    settled = std::memcmp(before.Data(), banded.Data(), banded.StorageSize() * sizeof(std::int32_t)) == 0;
  }
  ASSERT_TRUE(settled);
  for (std::size_t x = 1; x < kWidth - 1; ++x) wholePixels[std::size_t{kHeight - 3} * kWidth + x] = table[3];
  std::vector<std::int32_t> bandedPixels = wholePixels;
  const engine::PixelSurface bandedSurface{reinterpret_cast<std::byte*>(bandedPixels.data()), kWidth * 4};
  engine::FireHeatField whole = banded;
  const int returned = engine::PropagateAndMap(banded, table, bandedSurface, FirstHotRow(banded));
  engine::reference::PropagateAndMap(whole, table, wholeSurface);
  ASSERT_EQ(whole.At(kWidth / 2, kHeight - 3), 10);
  EXPECT_EQ(std::memcmp(banded.Data(), whole.Data(), banded.StorageSize() * sizeof(std::int32_t)), 0);
  EXPECT_EQ(bandedPixels, wholePixels);
  EXPECT_EQ(returned, FirstHotRow(whole));
}

INSTANTIATE_TEST_SUITE_P(Kernels, ColdRowsSeededRow, testing::ValuesIn(engine::fast::kAllKernels),
                         [](const testing::TestParamInfo<Kernel>& param) {
                           return std::string(engine::fast::KernelName(param.param));
                         });

// Heat in one row with nothing below it, at every row of the field (so at
// every place in the kernel's strips), the bound that row: a whole warm row,
// and two faint cells (10 each, far right) that cool away themselves but
// still warm the cell above them. And a field without heat: H, nothing
// changed.
class ColdRowsAtEveryRow : public testing::TestWithParam<Kernel> {};

TEST_P(ColdRowsAtEveryRow, MatchTheWholeSweep) {
  const Kernel kernel = GetParam();
  if (!engine::fast::IsSupported(kernel)) {
    GTEST_SKIP() << engine::fast::KernelName(kernel) << " is not supported on this processor";
  }
  KernelPin pin(kernel);
  constexpr int kWidth = 45;
  constexpr int kHeight = 200;
  const engine::ColorTable table = DistinctTable();
  struct Heat {
    const char* name;
    int from;  // columns from ... to, of the one row
    int to;
    std::int32_t value;
  };
  for (const Heat heat : {Heat{"warm row", 0, kWidth - 1, 200}, Heat{"faint pair", kWidth - 8, kWidth - 7, 10}}) {
    for (int row = 1; row <= kHeight - 3; ++row) {
      engine::FireHeatField banded = engine::MakeFireHeatField(kWidth, kHeight);
      for (int x = heat.from; x <= heat.to; ++x) banded.At(x, row) = heat.value;
      engine::FireHeatField whole = banded;
      std::vector<std::int32_t> bandedPixels(std::size_t{kWidth} * kHeight, table[0]);
      std::vector<std::int32_t> wholePixels(std::size_t{kWidth} * kHeight, table[0]);
      const engine::PixelSurface bandedSurface{reinterpret_cast<std::byte*>(bandedPixels.data()), kWidth * 4};
      const engine::PixelSurface wholeSurface{reinterpret_cast<std::byte*>(wholePixels.data()), kWidth * 4};
      const int returned = engine::PropagateAndMap(banded, table, bandedSurface, row);
      engine::reference::PropagateAndMap(whole, table, wholeSurface);
      const std::string where = std::string(heat.name) + " in row " + std::to_string(row);
      ASSERT_EQ(std::memcmp(banded.Data(), whole.Data(), banded.StorageSize() * sizeof(std::int32_t)), 0) << where;
      ASSERT_EQ(bandedPixels, wholePixels) << where;
      ASSERT_EQ(returned, FirstHotRow(whole)) << where;
    }
  }
  engine::FireHeatField cold = engine::MakeFireHeatField(kWidth, kHeight);
  const engine::FireHeatField before = cold;
  std::vector<std::int32_t> pixels(std::size_t{kWidth} * kHeight, table[0]);
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels.data()), kWidth * 4};
  EXPECT_EQ(engine::PropagateAndMap(cold, table, surface, kHeight), kHeight);
  EXPECT_EQ(std::memcmp(cold.Data(), before.Data(), cold.StorageSize() * sizeof(std::int32_t)), 0);
  EXPECT_EQ(pixels, std::vector<std::int32_t>(std::size_t{kWidth} * kHeight, table[0]));
}

INSTANTIATE_TEST_SUITE_P(Kernels, ColdRowsAtEveryRow, testing::ValuesIn(engine::fast::kAllKernels),
                         [](const testing::TestParamInfo<Kernel>& param) {
                           return std::string(engine::fast::KernelName(param.param));
                         });

}  // namespace
