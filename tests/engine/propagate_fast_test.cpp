// The fast sweep against the plain loop: every kernel, both field types, a
// table of sizes around the kernels' block and strip sizes, fields from real
// frames and from random contents, cold fields with warm cells and bands
// where strips may be passed over, sparks at both edge columns, and a
// surface wider than the field whose extra pixels must stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/propagate_fast.h"
#include "kernel_pin.h"
#include "scripted_source.h"

namespace {

using engine::fast::Kernel;

constexpr float kLastDraw = 0.99999994f;  // the largest draw below 1
constexpr std::int32_t kSentinel = 0x5A5A5A5A;

// Distinct entries, so a wrong heat value always shows in the pixels.
engine::ColorTable DistinctTable() {
  engine::ColorTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::int32_t>(0x01000000u + i * 0x010203u);
  return table;
}

// H rows of `strideWords` pixels, every one a sentinel.
struct Surface {
  Surface(int width, int height, int extraWords)
      : stride(width + extraWords), words(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), kSentinel) {}
  engine::PixelSurface View() {
    return {reinterpret_cast<std::byte*>(words.data()), static_cast<std::ptrdiff_t>(stride) * 4};
  }
  int stride;
  std::vector<std::int32_t> words;
};

// The draws of one frame: random seeds and spark count, and spark columns
// that start with both extreme draws (Fire columns 0 and W-2, Emberlux_
// columns 1 and W-1) when `edgeSparks` is set.
std::vector<float> FrameDraws(int width, bool edgeSparks, std::mt19937& random) {
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::vector<float> draws;
  for (int i = 0; i < 3 * width; ++i) draws.push_back(uniform(random));
  const int sparks = edgeSparks ? 4 : 1 + static_cast<int>(random() % 12);
  draws.push_back(static_cast<float>(sparks - 1) / 50.0f);
  for (int i = 0; i < sparks; ++i) {
    if (edgeSparks && i == 0) {
      draws.push_back(0.0f);
    } else if (edgeSparks && i == 1) {
      draws.push_back(kLastDraw);
    } else {
      draws.push_back(std::min(uniform(random), kLastDraw));
    }
  }
  return draws;
}

template <typename Field>
void FillRandom(Field& field, std::mt19937& random) {
  using Cell = typename Field::CellType;
  Cell* cells = field.Data();
  for (std::size_t i = 0; i < field.StorageSize(); ++i) cells[i] = static_cast<Cell>(random() % 256);
}

template <typename Field>
void ExpectSameField(const Field& fast, const Field& reference, const std::string& where) {
  ASSERT_EQ(fast.StorageSize(), reference.StorageSize());
  if (std::memcmp(fast.Data(), reference.Data(), fast.StorageSize() * sizeof(*fast.Data())) == 0) return;
  for (int y = 0; y < reference.RowCount(); ++y) {
    for (int x = 0; x < reference.RowLength(); ++x) {
      if (fast.At(x, y) != reference.At(x, y)) {
        FAIL() << where << ": cell (" << x << ", " << y << ") is " << fast.At(x, y) << ", expected "
               << reference.At(x, y);
      }
    }
  }
}

// Same pixels as the plain loop, and outside 1 <= x <= W-2, 1 <= y <= H-3
// (including the words past W in a wide stride) still the sentinel.
void ExpectSameSurface(const Surface& fast, const Surface& reference, int width, int height,
                       const std::string& where) {
  const auto stride = static_cast<std::size_t>(reference.stride);
  if (fast.words == reference.words) {
    // Only the sentinels need looking at: the left and right columns, the
    // words past W, and the top and two bottom rows.
    for (std::size_t y = 0; y < reference.words.size() / stride; ++y) {
      const bool wholeRow = y == 0 || static_cast<int>(y) >= height - 2;
      for (std::size_t x = 0; x < stride; ++x) {
        const bool swept = x >= 1 && static_cast<int>(x) <= width - 2 && !wholeRow;
        if (!swept && fast.words[y * stride + x] != kSentinel) {
          FAIL() << where << ": pixel (" << x << ", " << y << ") was written";
        }
        if (!wholeRow && x == 1 && width > 2) x = static_cast<std::size_t>(width - 2);
      }
    }
    return;
  }
  for (std::size_t i = 0; i < reference.words.size(); ++i) {
    const auto x = static_cast<int>(i % stride), y = static_cast<int>(i / stride);
    if (fast.words[i] != reference.words[i]) {
      FAIL() << where << ": pixel (" << x << ", " << y << ") differs";
    }
    const bool swept = x >= 1 && x <= width - 2 && y >= 1 && y <= height - 3;
    if (!swept && fast.words[i] != kSentinel) FAIL() << where << ": pixel (" << x << ", " << y << ") was written";
  }
}

struct Size {
  int width;
  int height;
};

std::vector<Size> Sizes() {
  // Widths around the 8- and 16-column blocks, heights around the 8-row
  // groups and the strips of 32 or 64 rows (H - 3 rows are swept), sizes
  // beyond the Emberlux_ design grid, and a width at which the sweep
  // prefetches.
  const int widths[] = {3, 4, 5, 7, 8, 9, 10, 11, 15, 16, 17, 18, 31, 32, 33, 34};
  const int heights[] = {5, 6, 7, 10, 11, 12, 13, 34, 35, 36, 37};
  std::vector<Size> sizes;
  for (int w : widths) {
    for (int h : heights) sizes.push_back({w, h});
  }
  for (Size s : {Size{65, 67}, Size{66, 68}, Size{97, 69}, Size{40, 131}, Size{41, 132}, Size{494, 368}, Size{501, 401}, Size{640, 480}, Size{1030, 70}}) {
    sizes.push_back(s);
  }
  return sizes;
}

class PropagateFast : public testing::TestWithParam<Kernel> {
 protected:
  void SetUp() override {
    if (!engine::fast::IsSupported(GetParam())) {
      GTEST_SKIP() << engine::fast::KernelName(GetParam()) << " is not supported on this processor";
    }
  }

  // One sweep, without the phases that add heat, of two copies of a field.
  template <typename Field>
  void CompareSweep(Field fast, const std::string& where) {
    KernelPin pin(GetParam());
    Field reference = fast;
    const engine::ColorTable table = DistinctTable();
    Surface fastSurface(fast.Width(), fast.Height(), 3);
    Surface referenceSurface(fast.Width(), fast.Height(), 3);
    engine::PropagateAndMap(fast, table, fastSurface.View());
    engine::reference::PropagateAndMap(reference, table, referenceSurface.View());
    const std::string full = std::string(engine::fast::KernelName(GetParam())) + " " + std::to_string(fast.Width()) +
                             "x" + std::to_string(fast.Height()) + " " + where;
    ExpectSameField(fast, reference, full);
    ExpectSameSurface(fastSurface, referenceSurface, fast.Width(), fast.Height(), full);
  }

  // Runs `frames` whole frames on two copies of a field, one swept by the
  // pinned kernel and one by the plain loop, comparing after every frame.
  template <typename Field>
  void CompareFrames(Field fast, int frames, bool edgeSparks, std::uint32_t seed) {
    KernelPin pin(GetParam());
    Field reference = fast;
    const engine::ColorTable table = DistinctTable();
    const int extra = static_cast<int>(seed % 3) * 5;  // strides of 4W and wider
    Surface fastSurface(fast.Width(), fast.Height(), extra);
    Surface referenceSurface(fast.Width(), fast.Height(), extra);
    std::mt19937 random(seed);
    for (int frame = 0; frame < frames; ++frame) {
      const std::vector<float> draws = FrameDraws(fast.Width(), edgeSparks, random);
      ScriptedSource fastSource(draws), referenceSource(draws);
      engine::SeedBottomRows(fast, fastSource);
      engine::ScatterSparks(fast, fastSource);
      engine::SeedBottomRows(reference, referenceSource);
      engine::ScatterSparks(reference, referenceSource);
      engine::PropagateAndMap(fast, table, fastSurface.View());
      engine::reference::PropagateAndMap(reference, table, referenceSurface.View());
      const std::string where = std::string(engine::fast::KernelName(GetParam())) + " " +
                                std::to_string(fast.Width()) + "x" + std::to_string(fast.Height()) + " seed " +
                                std::to_string(seed) + " frame " + std::to_string(frame);
      ExpectSameField(fast, reference, where);
      ExpectSameSurface(fastSurface, referenceSurface, fast.Width(), fast.Height(), where);
      if (testing::Test::HasFailure()) return;
    }
  }
};

// Whole frames of both field types, from fresh fields.
TEST_P(PropagateFast, FramesOfBothProgramsMatchThePlainLoop) {
  for (const Size s : Sizes()) {
    const int frames = s.width * s.height > 20000 ? 3 : 12;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      CompareFrames(engine::MakeFireHeatField(s.width, s.height), frames, seed == 2, seed);
      CompareFrames(engine::MakeEmberluxHeatField(s.width, s.height), frames, seed == 2, seed);
      if (HasFailure()) return;
    }
  }
}

// Any contents 0 ... 255, everywhere in the storage, not only what the
// phases leave: every combination of neighbours reaches the sweep.
TEST_P(PropagateFast, RandomFieldsMatchThePlainLoop) {
  for (const Size s : Sizes()) {
    for (std::uint32_t seed = 11; seed <= 13; ++seed) {
      std::mt19937 random(seed * 7919u + static_cast<std::uint32_t>(s.width * 1000 + s.height));
      engine::FireHeatField fire = engine::MakeFireHeatField(s.width, s.height);
      FillRandom(fire, random);
      CompareFrames(fire, 2, seed == 12, seed);
      engine::EmberluxHeatField ember = engine::MakeEmberluxHeatField(s.width, s.height);
      FillRandom(ember, random);
      CompareFrames(ember, 2, seed == 12, seed);
      if (HasFailure()) return;
    }
  }
}

// Strips whose cells read only zeros are passed over; one warm cell in
// any row, at the edge columns or inside, must still reach every cell that
// reads it (the strip's own rows, the two rows below it before and after
// their sweep, columns 0 and W-1 included).
TEST_P(PropagateFast, OneWarmCellInAColdFieldMatchesThePlainLoop) {
  for (const Size s : {Size{37, 140}, Size{9, 40}}) {
    const int columns[] = {0, 1, s.width / 2, s.width - 2, s.width - 1};
    for (int y = 0; y < s.height; ++y) {
      for (const int x : columns) {
        const std::string where = "warm cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        engine::FireHeatField fire = engine::MakeFireHeatField(s.width, s.height);
        fire.At(x, y) = 255;
        CompareSweep(fire, where);
        engine::EmberluxHeatField ember = engine::MakeEmberluxHeatField(s.width, s.height);
        ember.At(x, y) = 255;
        CompareSweep(ember, where);
        if (HasFailure()) return;
      }
    }
  }
}

// Random heat in a band of rows, zeros above and below it, with the band's
// edges at and around the strip boundaries.
TEST_P(PropagateFast, WarmBandsInColdFieldsMatchThePlainLoop) {
  for (const Size s : {Size{41, 200}, Size{130, 141}}) {
    std::mt19937 random(static_cast<std::uint32_t>(s.width * 1000 + s.height));
    for (int first = 0; first < s.height; first += 1 + static_cast<int>(random() % 9)) {
      for (const int rows : {1, 2, 3, 30, 70}) {
        const std::string where = "warm rows " + std::to_string(first) + " + " + std::to_string(rows);
        engine::FireHeatField fire = engine::MakeFireHeatField(s.width, s.height);
        engine::EmberluxHeatField ember = engine::MakeEmberluxHeatField(s.width, s.height);
        for (int y = first; y < first + rows && y < s.height; ++y) {
          for (int x = 0; x < s.width; ++x) {
            fire.At(x, y) = static_cast<std::int32_t>(random() % 256);
            ember.At(x, y) = static_cast<std::int16_t>(random() % 256);
          }
        }
        CompareSweep(fire, where);
        CompareSweep(ember, where);
        if (HasFailure()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, PropagateFast, testing::ValuesIn(engine::fast::kAllKernels),
                         [](const testing::TestParamInfo<Kernel>& param) {
                           return std::string(engine::fast::KernelName(param.param));
                         });

using engine::fast::CpuFeatures;

constexpr CpuFeatures kNeither{};
constexpr CpuFeatures kSse2Only{.sse2 = true, .avx2 = false};
constexpr CpuFeatures kBoth{.sse2 = true, .avx2 = true};
constexpr CpuFeatures kVectorOnly{.vector128 = true};
constexpr CpuFeatures kSse2AndVector{.sse2 = true, .vector128 = true};

struct ChoiceCase {
  const char* name;
  CpuFeatures features;
  std::optional<Kernel> pinned;
  Kernel expected;
};

void PrintTo(const ChoiceCase& choice, std::ostream* out) { *out << choice.name; }

class KernelChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(KernelChoice, IsThePinnedKernelWhereItRunsElseTheBestThatDoes) {
  const ChoiceCase& choice = GetParam();
  EXPECT_EQ(engine::fast::KernelName(engine::fast::ChooseKernel(choice.features, choice.pinned)),
            std::string(engine::fast::KernelName(choice.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Processors, KernelChoice,
    testing::Values(ChoiceCase{"Avx2AndSse2GiveAvx2", kBoth, std::nullopt, Kernel::kAvx2},
                    ChoiceCase{"Avx2MissingGivesSse2", kSse2Only, std::nullopt, Kernel::kSse2},
                    ChoiceCase{"NeitherGivesScalar", kNeither, std::nullopt, Kernel::kScalar},
                    ChoiceCase{"PinnedScalarEverywhere", kBoth, Kernel::kScalar, Kernel::kScalar},
                    ChoiceCase{"PinnedSse2BesideAvx2", kBoth, Kernel::kSse2, Kernel::kSse2},
                    ChoiceCase{"PinnedAvx2WithAvx2", kBoth, Kernel::kAvx2, Kernel::kAvx2},
                    ChoiceCase{"PinnedAvx2WithoutAvx2FallsBackToSse2", kSse2Only, Kernel::kAvx2, Kernel::kSse2},
                    ChoiceCase{"PinnedAvx2WithNeitherFallsBackToScalar", kNeither, Kernel::kAvx2, Kernel::kScalar},
                    ChoiceCase{"PinnedSse2WithNeitherFallsBackToScalar", kNeither, Kernel::kSse2, Kernel::kScalar},
                    ChoiceCase{"PinnedScalarWithNeither", kNeither, Kernel::kScalar, Kernel::kScalar},
                    ChoiceCase{"VectorsWithoutX86KernelsGiveVector", kVectorOnly, std::nullopt, Kernel::kVector},
                    ChoiceCase{"Sse2BeforeVector", kSse2AndVector, std::nullopt, Kernel::kSse2},
                    ChoiceCase{"PinnedVectorBesideSse2", kSse2AndVector, Kernel::kVector, Kernel::kVector},
                    ChoiceCase{"PinnedAvx2WithVectorsFallsBackToVector", kVectorOnly, Kernel::kAvx2, Kernel::kVector},
                    ChoiceCase{"PinnedVectorWithNeitherFallsBackToScalar", kNeither, Kernel::kVector, Kernel::kScalar}),
    [](const testing::TestParamInfo<ChoiceCase>& param) { return std::string(param.param.name); });

// The selection itself, with less than this processor offers: an
// unsupported pin falls back on any machine, and the previous selection
// comes back.
TEST(KernelSelection, PinningWhatTheProcessorLacksSelectsTheBestItHas) {
  const Kernel previous = engine::fast::SelectedKernel();
  const bool hasSse2 = engine::fast::DetectedCpuFeatures().sse2;
  for (const Kernel pinned : {Kernel::kScalar, Kernel::kSse2, Kernel::kAvx2}) {
    engine::fast::SelectKernel(pinned, kNeither);
    EXPECT_STREQ(engine::fast::KernelName(engine::fast::SelectedKernel()), "scalar")
        << "pinned " << engine::fast::KernelName(pinned);
  }
  EXPECT_EQ(engine::fast::SelectKernel(Kernel::kAvx2, kSse2Only), Kernel::kScalar);
  EXPECT_STREQ(engine::fast::KernelName(engine::fast::SelectedKernel()), hasSse2 ? "sse2" : "scalar");
  // A feature the processor lacks is not taken on trust.
  engine::fast::SelectKernel(Kernel::kAvx2, kBoth);
  EXPECT_EQ(engine::fast::SelectedKernel() == Kernel::kAvx2, engine::fast::DetectedCpuFeatures().avx2);
  engine::fast::SelectKernel(previous);
  EXPECT_EQ(engine::fast::SelectedKernel(), previous);
}

TEST(KernelSelection, PinningAnUnsupportedKernelFallsBackToTheBest) {
  const Kernel previous = engine::fast::SelectedKernel();
  for (Kernel k : engine::fast::kAllKernels) {
    engine::fast::SelectKernel(k);
    EXPECT_EQ(engine::fast::SelectedKernel(), engine::fast::IsSupported(k) ? k : engine::fast::BestKernel());
  }
  engine::fast::SelectKernel(previous);
  EXPECT_TRUE(engine::fast::IsSupported(Kernel::kScalar));
}

// The kernels above skip themselves where unsupported, so a build that lost
// its vector kernel would still pass them: it must be there on the 64-bit
// targets (x86-64, aarch64, WebAssembly with SIMD128), and be the one
// chosen where there are no x86 kernels.
TEST(KernelSelection, TheVectorKernelIsBuiltAndChosenWithoutX86Kernels) {
#if defined(__x86_64__) || defined(__aarch64__) || defined(__wasm_simd128__)
  EXPECT_TRUE(engine::fast::IsSupported(Kernel::kVector));
#endif
#if defined(__aarch64__) || defined(__wasm_simd128__)
  EXPECT_EQ(engine::fast::BestKernel(), Kernel::kVector);
#endif
}

}  // namespace
