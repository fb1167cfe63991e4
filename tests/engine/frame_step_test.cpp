/*
 * Tests the three phases of a fire frame: seeding the bottom three rows, stamping sparks over
 * them, then sweeping the heat upwards while writing pixels. Scripted draws make each phase's
 * result computable by hand for both variants, Fire and Emberlux, which differ in seeding order,
 * spark column and grid layout. Later tests chain the phases in that order, since each works on
 * the heat left by the one before and the draws come from one shared sequence. They compare whole
 * fields by fingerprint, or cell by cell, to catch changes in draw order, rounding or sweep.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "fire/dib_colour.h"
#include "scripted_source.h"

namespace {

using engine::EmberluxHeatField;
using engine::FireHeatField;

// A draw that seeds heat 80 + k, well away from a half.
float SeedDraw(int k) { return (static_cast<float>(k) + 0.25f) / 25.0f; }

constexpr float kLastDraw = 0.99999994f;  // the largest draw below 1

// A W x H surface of 32-bit pixels with a sentinel in every word, and room
// for a wider stride than 4 * W.
struct Surface {
  // Note the argument order, height before stride. The stride counts 32-bit words, not bytes, and
  // may exceed the field's width so that writes past a row's end can be seen.
  Surface(int height, int strideWords, std::int32_t sentinel)
      : words(static_cast<std::size_t>(strideWords) * static_cast<std::size_t>(height), sentinel),
        stride(strideWords) {}
  // The view points into `words`, so it is valid only while this Surface lives and the vector is
  // not resized. The stride becomes a byte pitch here.
  engine::PixelSurface View() {
    return {reinterpret_cast<std::byte*>(words.data()), static_cast<std::ptrdiff_t>(stride) * 4};
  }
  std::int32_t At(int x, int y) const { return words[static_cast<std::size_t>(y * stride + x)]; }
  std::vector<std::int32_t> words;
  int stride;
};

// DibColour clears the top byte, so no entry can equal the sentinels -1 and 0x5A5A5A5A used below;
// an untouched pixel is therefore always recognisable.
engine::ColorTable DibTable() {
  engine::ColorTable table{};
  engine::CreateColorTable(table, DibColour);
  return table;
}

// --- Phase 1 ---------------------------------------------------------------

// Three draws per column, columns left to right, the rows of a column in
// the variant's order.
template <typename Field>
void CheckSeedOrder(Field field, const std::array<int, 3>& rowsInDrawOrder) {
  const int w = field.Width(), h = field.Height();
  std::vector<float> draws;
  // Draw k is meant to land on heat 80 + k, which makes each cell name the draw that filled it.
  // Draws must stay below 1, so 3 * w may not exceed 25; the callers use w = 4, giving k up to 11.
  for (int k = 0; k < 3 * w; ++k) draws.push_back(SeedDraw(k));
  ScriptedSource source(draws);
  engine::SeedBottomRows(field, source);
  EXPECT_EQ(source.Count(), static_cast<std::size_t>(3 * w));
  for (int x = 0; x < w; ++x) {
    for (int i = 0; i < 3; ++i) {
      // Column x uses draws 3x to 3x + 2. For x = 2 the heats are 86, 87 and 88, in the variant's
      // row order.
      EXPECT_EQ(field.At(x, rowsInDrawOrder[static_cast<std::size_t>(i)]), 80 + 3 * x + i) << "column " << x;
    }
    // The rows above the three seeded ones must keep their initial zero.
    for (int y = 0; y < h - 3; ++y) EXPECT_EQ(field.At(x, y), 0);
  }
}

TEST(SeedBottomRows, FireFillsRowsFromTheBottomUpEmberluxFromTheTopDown) {
  const int w = 4, h = 6;
  CheckSeedOrder(engine::MakeFireHeatField(w, h), {h - 1, h - 2, h - 3});
  CheckSeedOrder(engine::MakeEmberluxHeatField(w, h), {h - 3, h - 2, h - 1});
}

struct SeedCase {
  float draw;
  int heat;
};

class SeedValue : public testing::TestWithParam<SeedCase> {};

TEST_P(SeedValue, IsTheDrawScaledTo80To105RoundedHalfEven) {
  FireHeatField fire = engine::MakeFireHeatField(3, 5);
  EmberluxHeatField emberlux = engine::MakeEmberluxHeatField(3, 5);
  // Every cell gets the same draw, so the variants' different row orders do not matter and one
  // cell is enough to check.
  ScriptedSource a({}, GetParam().draw), b({}, GetParam().draw);
  engine::SeedBottomRows(fire, a);
  engine::SeedBottomRows(emberlux, b);
  EXPECT_EQ(fire.At(1, 4), GetParam().heat);
  EXPECT_EQ(emberlux.At(1, 4), GetParam().heat);
}

// The heat is 80 + 25 * draw, rounded. 0.5 gives 92.5, a tie that goes to the even 92. 0.98f is
// stored slightly above 0.98, so the value lies just over 104.5 and gives 105; rounding the
// product to float first would make it a tie and give 104.
INSTANTIATE_TEST_SUITE_P(Draws, SeedValue,
                         testing::Values(SeedCase{0.0f, 80}, SeedCase{0.5f, 92}, SeedCase{0.52f, 93},
                                         SeedCase{0.019f, 80}, SeedCase{0.021f, 81}, SeedCase{kLastDraw, 105},
                                         SeedCase{0.98f, 105}, SeedCase{0.97f, 104}));

// --- Phase 2 ---------------------------------------------------------------

struct SparkCountCase {
  float draw;
  int sparks;  // n + 1
};

class SparkCount : public testing::TestWithParam<SparkCountCase> {};

TEST_P(SparkCount, DrawsOneCountThenOneColumnPerSpark) {
  FireHeatField fire = engine::MakeFireHeatField(494, 368);
  EmberluxHeatField emberlux = engine::MakeEmberluxHeatField(494, 368);
  // The first draw sets the number of sparks and the 0.5 draws place them, so the total consumed
  // is one more than the number of sparks.
  ScriptedSource a({GetParam().draw}, 0.5f), b({GetParam().draw}, 0.5f);
  engine::ScatterSparks(fire, a);
  engine::ScatterSparks(emberlux, b);
  EXPECT_EQ(a.Count(), static_cast<std::size_t>(1 + GetParam().sparks));
  EXPECT_EQ(b.Count(), static_cast<std::size_t>(1 + GetParam().sparks));
}

// The counts follow n = 50 * draw rounded half to even, plus one. 0.25 gives 12.5, so n = 12 and
// 13 sparks; 0.75 gives 37.5, so n = 38 and 39 sparks. 0.01f is stored just under 0.01, so n is 0.
INSTANTIATE_TEST_SUITE_P(Draws, SparkCount,
                         testing::Values(SparkCountCase{0.0f, 1}, SparkCountCase{0.25f, 13}, SparkCountCase{0.75f, 39},
                                         SparkCountCase{0.5f, 26}, SparkCountCase{kLastDraw, 51},
                                         SparkCountCase{0.01f, 1}, SparkCountCase{0.011f, 2}));

struct ColumnCase {
  const char* name;
  bool emberlux;
  int width;
  float draw;
  int column;
};

class SparkColumn : public testing::TestWithParam<ColumnCase> {};

// Lists the columns whose bottom three cells all hold 255. It scans the full row length rather
// than the visible width, because an Emberlux spark at the right edge also marks column W.
template <typename Field>
std::vector<int> SparkColumnsSet(Field& field) {
  std::vector<int> columns;
  for (int x = 0; x < field.RowLength(); ++x) {
    bool all = true;
    for (int y = field.Height() - 3; y < field.Height(); ++y) all = all && field.At(x, y) == 255;
    if (all) columns.push_back(x);
  }
  return columns;
}

TEST_P(SparkColumn, StampsThreeColumnsAroundTheDrawnOne) {
  const auto& c = GetParam();
  // A count draw of 0 gives n = 0, hence one spark, and the second draw places it.
  ScriptedSource source({0.0f, c.draw});  // one spark
  std::vector<int> columns;
  if (c.emberlux) {
    EmberluxHeatField field = engine::MakeEmberluxHeatField(c.width, 9);
    engine::ScatterSparks(field, source);
    columns = SparkColumnsSet(field);
  } else {
    FireHeatField field = engine::MakeFireHeatField(c.width, 9);
    engine::ScatterSparks(field, source);
    columns = SparkColumnsSet(field);
  }
  std::vector<int> expected;
  for (int x = std::max(c.column - 1, 0); x <= c.column + 1; ++x) expected.push_back(x);
  EXPECT_EQ(columns, expected);
}

// With W = 494 the expected columns fit (W - 2) * draw rounded half to even, with 1 added before
// rounding for Emberlux. A draw of 0.375 gives 184.5, so 184 for Fire, and 185.5, so 186 for
// Emberlux. The lowest and highest draws show the reachable range: 1 to W - 1 for Emberlux, up to
// W - 2 for Fire.
INSTANTIATE_TEST_SUITE_P(
    Formulas, SparkColumn,
    testing::Values(ColumnCase{"EmberluxEighth", true, 494, 0.125f, 62},
                    ColumnCase{"EmberluxThreeEighths", true, 494, 0.375f, 186},
                    ColumnCase{"FireEighth", false, 494, 0.125f, 62},
                    ColumnCase{"FireThreeEighths", false, 494, 0.375f, 184},
                    ColumnCase{"EmberluxLowest", true, 494, 0.0f, 1},
                    ColumnCase{"EmberluxHighest", true, 494, kLastDraw, 493},
                    ColumnCase{"FireHighest", false, 494, kLastDraw, 492},
                    ColumnCase{"EmberluxNarrowHighest", true, 3, kLastDraw, 2},
                    ColumnCase{"FireNarrowHighest", false, 3, kLastDraw, 1}),
    [](const testing::TestParamInfo<ColumnCase>& p) { return p.param.name; });

TEST(ScatterSparks, FireSparkAtColumnZeroAlsoSetsTheLastCellOfTheRowsAbove) {
  const int w = 7, h = 8;
  FireHeatField field = engine::MakeFireHeatField(w, h);
  ScriptedSource source({0.0f, 0.0f});  // one spark, column 0
  engine::ScatterSparks(field, source);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Fire's rows follow one another without a gap, so column -1 of a row is the last cell of
      // the row above. The stamp on rows 5 to 7 thus also sets column 6 of rows 4 to 6.
      const bool spark = (y >= h - 3 && x <= 1) || (x == w - 1 && y >= h - 4 && y <= h - 2);
      EXPECT_EQ(field.At(x, y), spark ? 255 : 0) << "cell (" << x << ", " << y << ")";
    }
  }
}

TEST(ScatterSparks, EmberluxSparkAtTheLastColumnTouchesColumnWOfTheRowRecord) {
  const int w = 494, h = 368;
  EmberluxHeatField field = engine::MakeEmberluxHeatField(w, h);
  ScriptedSource source({0.0f, kLastDraw});
  engine::ScatterSparks(field, source);
  for (int y = h - 3; y < h; ++y) {
    // The drawn column is 493, so the stamp covers 492 to 494. Column 494 is past the visible
    // width but inside the 501-cell row, so unlike Fire nothing wraps into another row.
    EXPECT_EQ(field.Data()[y * 501 + w], 255);
    EXPECT_EQ(field.At(w - 2, y), 255);
    EXPECT_EQ(field.At(w - 3, y), 0);
  }
  // The row above the spark rows must stay untouched in that extra column.
  EXPECT_EQ(field.Data()[(h - 4) * 501 + w], 0);
}

struct GridCase {
  int width, height, rowLength, rowCount;
};

class EmberluxGrid : public testing::TestWithParam<GridCase> {};

TEST_P(EmberluxGrid, HoldsTheDesignGridAndGrowsForLargerWindows) {
  const auto c = GetParam();
  EmberluxHeatField field = engine::MakeEmberluxHeatField(c.width, c.height);
  EXPECT_EQ(field.RowLength(), c.rowLength);
  EXPECT_EQ(field.RowCount(), c.rowCount);
  EXPECT_EQ(field.StorageSize(), static_cast<std::size_t>(c.rowLength * c.rowCount));
  const auto* cells = field.Data();
  EXPECT_TRUE(std::all_of(cells, cells + field.StorageSize(), [](std::int16_t v) { return v == 0; }));
}

// The row length fits max(501, W + 1) and the row count max(401, H). The extra column is what a
// spark at the right edge writes to: width 500 still fits in 501 cells, width 501 needs 502.
INSTANTIATE_TEST_SUITE_P(Sizes, EmberluxGrid,
                         testing::Values(GridCase{494, 368, 501, 401}, GridCase{3, 5, 501, 401},
                                         GridCase{500, 401, 501, 401}, GridCase{501, 402, 502, 402},
                                         GridCase{800, 600, 801, 600}),
                         [](const testing::TestParamInfo<GridCase>& p) {
                           // GoogleTest accepts only letters, digits and underscores in a case
                           // name, hence 494x368.
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

// --- Phase 3 ---------------------------------------------------------------

// In a 3 x 5 field the one swept column is x = 1; cell (1, 2) sums the eight
// cells (0,2) (2,2) (0,3) (1,3) (2,3) (0,4) (1,4) (2,4).
struct CoolCase {
  int sum;
  int heat;
};

class Cooling : public testing::TestWithParam<CoolCase> {};

// Spreads `sum` over the eight contributing cells, filling each up to 255 before the next, so sums
// up to 8 * 255 = 2040 can be made. A sum of 800 becomes 255, 255, 255, 35 and four zeros.
template <typename Field>
void CheckCooling(Field field, int sum, int heat) {
  const int cells[8][2] = {{0, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}, {0, 4}, {1, 4}, {2, 4}};
  int left = sum;
  for (const auto& c : cells) {
    const int v = std::min(left, 255);
    field.At(c[0], c[1]) = static_cast<typename Field::CellType>(v);
    left -= v;
  }
  const engine::ColorTable table = DibTable();
  Surface surface(5, 3, -1);
  engine::reference::PropagateAndMap(field, table, surface.View());
  EXPECT_EQ(field.At(1, 2), heat) << "sum " << sum;
  // The pixel must show the new heat, not the value the cell held before the sweep.
  EXPECT_EQ(surface.At(1, 2), table[static_cast<std::size_t>(heat)]);
}

TEST_P(Cooling, IsTheTruncatedEighthLessOneNeverBelowZero) {
  CheckCooling(engine::MakeFireHeatField(3, 5), GetParam().sum, GetParam().heat);
  CheckCooling(engine::MakeEmberluxHeatField(3, 5), GetParam().sum, GetParam().heat);
}

// The sums sit on both sides of a multiple of 8: 15 / 8 - 1 is 0, and 16 / 8 - 1 is 1. Sums below
// 8 would go negative and are held at 0. The largest sum, 2040, gives 254, so a swept cell cannot
// reach 255.
INSTANTIATE_TEST_SUITE_P(Sums, Cooling,
                         testing::Values(CoolCase{0, 0}, CoolCase{7, 0}, CoolCase{8, 0}, CoolCase{15, 0},
                                         CoolCase{16, 1}, CoolCase{23, 1}, CoolCase{24, 2}, CoolCase{800, 99},
                                         CoolCase{2039, 253}, CoolCase{2040, 254}));

// Column 2 must see column 1's new values and its own old ones; worked by hand.
template <typename Field>
void CheckSweepOrder(Field field) {
  for (int x = 0; x < 4; ++x) {
    field.At(x, 3) = 255;
    field.At(x, 4) = 255;
  }
  Surface surface(5, 4, -1);
  const engine::ColorTable table = DibTable();
  engine::reference::PropagateAndMap(field, table, surface.View());
  // Computed before (1, 2) is updated: 3 * 255 / 8 is 95, less one is 94. A bottom-up sweep would
  // already see 190 below and give 118.
  EXPECT_EQ(field.At(1, 1), 94);
  EXPECT_EQ(field.At(1, 2), 190);
  // This cell tells the sweep directions apart. Going row by row, (1, 2) would still be 0 here and
  // the result would be (94 + 3 * 255) / 8 - 1 = 106.
  EXPECT_EQ(field.At(2, 1), 130);  // (94 + 190 + 3 * 255) / 8 - 1
  EXPECT_EQ(field.At(2, 2), 214);  // (190 + 6 * 255) / 8 - 1
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 5; ++y) {
      const bool interior = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      EXPECT_EQ(surface.At(x, y), interior ? table[static_cast<std::size_t>(field.At(x, y))] : -1);
    }
  }
}

TEST(PropagateAndMap, SweepsInPlaceColumnByColumn) {
  CheckSweepOrder(engine::MakeFireHeatField(4, 5));
  CheckSweepOrder(engine::MakeEmberluxHeatField(4, 5));
}

// --- Whole frames ------------------------------------------------------------

template <typename Field>
void Frame(Field& field, engine::UniformSource& source, const engine::ColorTable& table, engine::PixelSurface surface) {
  // Seeding comes first because it overwrites the bottom rows, including sparks left from the
  // previous frame; the new sparks must then be in place before the sweep spreads them.
  engine::SeedBottomRows(field, source);
  engine::ScatterSparks(field, source);
  engine::PropagateAndMap(field, table, surface);
}

// Counts draws, then hands them on from a real source.
class CountingSource final : public engine::UniformSource {
 public:
  explicit CountingSource(std::uint32_t seed) : source_(seed) {}
  float Next() override {
    // Counting happens at the interface, so the tests can measure how many draws each phase takes
    // without altering the sequence.
    ++count;
    return last = source_.Next();
  }
  engine::RandomSource source_;
  std::size_t count = 0;
  float last = 0;
};

template <typename Field>
void CheckFirstFrame(Field field) {
  const int w = field.Width(), h = field.Height();
  const engine::ColorTable table = DibTable();
  // Three spare words per row stand past the visible width, so a sweep that confuses width with
  // stride, or runs past a row, overwrites a sentinel.
  Surface surface(h, w + 3, 0x5A5A5A5A);
  // Keep sparks away from column 0 so Fire's wrap-around leaves column W-1 alone.
  std::vector<float> draws;
  for (int i = 0; i < 3 * w; ++i) draws.push_back(static_cast<float>(i % 25) / 25.0f);
  draws.push_back(0.25f);  // 13 sparks
  // The column draws run from 0.1 to 0.82. At width 40 that puts the drawn columns between 4 and
  // 32 over both variants, so the stamps reach neither edge column.
  for (int i = 0; i < 13; ++i) draws.push_back(0.1f + 0.06f * static_cast<float>(i));
  ScriptedSource source(draws);
  Frame(field, source, table, surface.View());
  EXPECT_EQ(source.Count(), static_cast<std::size_t>(3 * w + 1 + 13));
  for (int x = 0; x < w; ++x) {
    EXPECT_EQ(field.At(x, 0), 0);
    // The sweep ends at row h - 3, so the last two rows still hold what seeding and sparks put
    // there.
    for (int y = h - 2; y < h; ++y) {
      const int v = field.At(x, y);
      EXPECT_TRUE((v >= 80 && v <= 105) || v == 255) << x << "," << y << " = " << v;
    }
  }
  for (int y = 0; y < h - 3; ++y) {
    // The edge columns are never swept, as their cells lack a neighbour on one side, so they stay
    // cold above the seeded rows.
    EXPECT_EQ(field.At(0, y), 0);
    EXPECT_EQ(field.At(w - 1, y), 0);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w + 3; ++x) {
      // A swept cell reads one column to either side and two rows down, which is why the last
      // swept row is h - 3.
      const bool interior = x >= 1 && x <= w - 2 && y >= 1 && y <= h - 3;
      if (interior) {
        EXPECT_EQ(surface.At(x, y), table[static_cast<std::size_t>(field.At(x, y))]);
        EXPECT_LE(field.At(x, y), 254);
      } else {
        EXPECT_EQ(surface.At(x, y), 0x5A5A5A5A) << "pixel (" << x << ", " << y << ") was written";
      }
    }
  }
}

TEST(Frame, FirstFrameOnAFreshField) {
  CheckFirstFrame(engine::MakeFireHeatField(40, 30));
  CheckFirstFrame(engine::MakeEmberluxHeatField(40, 30));
}

template <typename Field>
std::uint64_t Fingerprint(Field& field) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the visible cells
  for (int y = 0; y < field.Height(); ++y) {
    for (int x = 0; x < field.Width(); ++x) {
      // The mask takes 16 bits from each cell, so the hash does not depend on the width of the
      // variant's cell type. Cells are mixed in row by row; another order would change the pinned
      // values.
      hash = (hash ^ static_cast<std::uint64_t>(field.At(x, y) & 0xFFFF)) * 1099511628211ull;
    }
  }
  return hash;
}

// Steps `field` itself by `frames` frames; every frame draws 3W + 1 + (n + 1)
// values, the count's own draw setting n.
template <typename Field>
std::uint64_t RunFrames(Field& field, int frames) {
  const engine::ColorTable table = DibTable();
  std::vector<std::int32_t> pixels(static_cast<std::size_t>(field.Width() * field.Height()));
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels.data()), field.Width() * 4};
  // A new source with a fixed seed is made for each call, so every run gets the same sequence,
  // while the field keeps the heat it came in with.
  CountingSource source(20260101);
  for (int i = 0; i < frames; ++i) {
    const std::size_t before = source.count;
    engine::SeedBottomRows(field, source);
    const std::size_t seeded = source.count;
    EXPECT_EQ(seeded - before, static_cast<std::size_t>(3 * field.Width()));
    engine::ScatterSparks(field, source);
    // Subtracting the count's own draw leaves the number of sparks, 1 to 51. This n is the n + 1
    // of the comment above the function.
    const std::size_t n = source.count - seeded - 1;  // columns drawn
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 51u);
    engine::PropagateAndMap(field, table, surface);
  }
  return Fingerprint(field);
}

// Pins the whole pipeline (generator, draw order, rounding, sweep) so that a
// change anywhere shows; a seed must give the same frames everywhere.
TEST(Frame, FixedSeedGivesPinnedFields) {
  // The pinned values depend on the field size, the seed and the 50 frames. They cover heat only:
  // a change confined to the colours or pixels would not show here.
  FireHeatField fire = engine::MakeFireHeatField(64, 48);
  EmberluxHeatField ember = engine::MakeEmberluxHeatField(64, 48);
  EXPECT_EQ(RunFrames(fire, 50), 7366483001737559732u);
  EXPECT_EQ(RunFrames(ember, 50), 12251216527285860146u);
}

// The programs step with a RandomSource (the overloads without a virtual
// call); a field stepped that way must equal one stepped through the
// UniformSource interface from the same seed, frame after frame, at the
// design size (sparks reach both ends of the row) and at a narrow one.
template <typename Field>
void CheckConcreteSourceMatchesInterface(Field concrete, Field throughInterface) {
  const engine::ColorTable table = DibTable();
  const int w = concrete.Width(), h = concrete.Height();
  std::vector<std::int32_t> a(static_cast<std::size_t>(w * h)), b(a.size());
  engine::RandomSource direct(86399), viaBase(86399);
  // The reference's static type selects the UniformSource overloads, although the object behind it
  // is a RandomSource like `direct`.
  engine::UniformSource& base = viaBase;
  for (int frame = 0; frame < 40; ++frame) {
    engine::SeedBottomRows(concrete, direct);
    engine::ScatterSparks(concrete, direct);
    engine::PropagateAndMap(concrete, table, {reinterpret_cast<std::byte*>(a.data()), w * 4});
    engine::SeedBottomRows(throughInterface, base);
    engine::ScatterSparks(throughInterface, base);
    engine::PropagateAndMap(throughInterface, table, {reinterpret_cast<std::byte*>(b.data()), w * 4});
    // Compares the whole storage, including cells outside the visible field. Checking after each
    // frame reports the first one that differs, before the sweep spreads the difference.
    ASSERT_TRUE(std::equal(concrete.Data(), concrete.Data() + concrete.StorageSize(), throughInterface.Data()))
        << w << "x" << h << ", frame " << frame;
    ASSERT_EQ(a, b) << w << "x" << h << ", frame " << frame;
  }
  // Equal next values show that both generators stand at the same point, which equal fields alone
  // would not prove.
  EXPECT_EQ(direct.Next(), viaBase.Next()) << "the two routes drew a different number of values";
}

TEST(Frame, RandomSourceOverloadsEqualTheInterfaceRoute) {
  for (const auto& [w, h] : {std::pair{494, 368}, std::pair{5, 6}}) {
    CheckConcreteSourceMatchesInterface(engine::MakeFireHeatField(w, h), engine::MakeFireHeatField(w, h));
    CheckConcreteSourceMatchesInterface(engine::MakeEmberluxHeatField(w, h), engine::MakeEmberluxHeatField(w, h));
  }
}

// Outside the visible corner only column W of the spark rows is ever written.
TEST(Frame, EmberluxGridOutsideTheFieldStaysZero) {
  for (const auto& [w, h] : {std::pair{494, 368}, std::pair{800, 600}, std::pair{3, 5}}) {
    EmberluxHeatField field = engine::MakeEmberluxHeatField(w, h);
    // A copy taken before stepping serves as the all-zero reference; without it, a pipeline that
    // wrote nothing would pass the zero checks below.
    EmberluxHeatField fresh = field;
    RunFrames(field, 3);
    ASSERT_NE(Fingerprint(field), Fingerprint(fresh)) << "the three frames left no heat";
    // Stepping goes on from the heated field with another seed, so 20 more frames of sparks get a
    // chance to stray outside.
    EmberluxHeatField stepped = field;
    const engine::ColorTable table = DibTable();
    std::vector<std::int32_t> pixels(static_cast<std::size_t>(w * h));
    engine::RandomSource source(7);
    for (int i = 0; i < 20; ++i) {
      Frame(stepped, source, table, {reinterpret_cast<std::byte*>(pixels.data()), w * 4});
    }
    for (int y = 0; y < stepped.RowCount(); ++y) {
      for (int x = 0; x < stepped.RowLength(); ++x) {
        if (x < w && y < h) continue;
        // Column W of the bottom three rows is the one permitted exception, written by a spark
        // drawn at column W - 1. At 800 x 600 it is cell 800, the last of an 801-cell row.
        if (x == w && y >= h - 3 && y < h) continue;
        ASSERT_EQ(stepped.Data()[y * stepped.RowLength() + x], 0) << w << "x" << h << " cell (" << x << ", " << y << ")";
      }
    }
  }
}

}  // namespace
