// The tool's raw outputs are the programs' frames to the bit, for both
// windows, at sizes from the smallest the frame allows to beyond the
// Emberlux_ design grid.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/random_source.h"
#include "reference_fire.h"
#include "tool_runner.h"
#include "word_compare.h"

namespace {

using render_test::ReferenceFire;
using render_test::RunTool;
using render_test::SameWords;
using render_test::ScratchDir;
using render_test::Variant;

struct Size {
  int width;
  int height;
};

struct Run {
  std::uint32_t seed;
  int frames;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.width << 'x' << size.height; }
void PrintTo(const Run& run, std::ostream* out) { *out << "seed " << run.seed << ", " << run.frames << " frames"; }

// 3 x 5 is the smallest field; at widths 3 and 4 nearly every Fire spark
// lands at column 0 and reaches into the row above, and every Emberlux_
// spark at column W - 1 into column W. 494 x 368 is the windows' size,
// 500 x 401 fills the Emberlux_ grid exactly, 600 x 450 outgrows it.
const Size kSizes[] = {{3, 5}, {4, 5}, {5, 6}, {17, 9}, {494, 368}, {500, 401}, {600, 450}};
const Run kRuns[] = {{5, 0}, {0, 1}, {1, 2}, {86399, 7}, {4294967295u, 40}};

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

class BitIdentity : public ::testing::TestWithParam<std::tuple<Variant, Size, Run>> {};

TEST_P(BitIdentity, RawFieldAndPixelsMatchTheReferenceFrames) {
  const auto [variant, size, run] = GetParam();
  const ScratchDir dir;
  const auto result = RunTool({"--variant", VariantName(variant), "--size", SizeText(size.width, size.height),
                               "--frames", std::to_string(run.frames), "--seed", std::to_string(run.seed),
                               "--raw-field", dir / "field.raw", "--raw-pixels", dir / "pixels.raw"});
  ASSERT_TRUE(result.exited);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");  // quick renders print no progress

  ReferenceFire reference(variant, size.width, size.height, run.seed);
  for (int frame = 0; frame < run.frames; ++frame) reference.Step();
  EXPECT_TRUE(SameWords(render_test::ReadInt32LittleEndian(dir / "field.raw"), reference.Field(), size.width));
  EXPECT_TRUE(SameWords(render_test::ReadInt32LittleEndian(dir / "pixels.raw"), reference.Surface(), size.width));
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Variant, Size, Run>>& info) {
  const auto [variant, size, run] = info.param;
  return VariantName(variant) + "_" + SizeText(size.width, size.height) + "_seed" + std::to_string(run.seed) + "_" +
         std::to_string(run.frames) + "frames";
}

INSTANTIATE_TEST_SUITE_P(SizesSeedsFrames, BitIdentity,
                         ::testing::Combine(::testing::Values(Variant::Fire, Variant::Emberlux),
                                            ::testing::ValuesIn(kSizes), ::testing::ValuesIn(kRuns)),
                         CaseName);

// Without options: one Fire frame at the windows' 494 x 368.
TEST(Defaults, OneFireFrameAtTheWindowSize) {
  const ScratchDir dir;
  const auto result = RunTool({"--seed", "7", "--raw-pixels", dir / "pixels.raw"});
  ASSERT_EQ(result.status, 0) << result.err;
  ReferenceFire reference(Variant::Fire, 494, 368, 7);
  reference.Step();
  EXPECT_TRUE(SameWords(render_test::ReadInt32LittleEndian(dir / "pixels.raw"), reference.Surface(), 494));
}

// Without --seed the source is seeded, as in the windows, with the seconds
// since local midnight at the start of the run.
TEST(Defaults, SeedIsTheTimeOfDay) {
  const ScratchDir dir;
  const std::uint32_t before = engine::SecondsSinceLocalMidnight();
  const auto result = RunTool({"--size", "17x9", "--frames", "3", "--raw-field", dir / "field.raw"});
  const std::uint32_t after = engine::SecondsSinceLocalMidnight();
  ASSERT_EQ(result.status, 0) << result.err;
  const auto field = render_test::ReadInt32LittleEndian(dir / "field.raw");

  std::vector<std::uint32_t> candidates;
  for (std::uint32_t s = before; candidates.size() < 86401; s = (s + 1) % 86400) {
    candidates.push_back(s);
    if (s == after) break;  // the run may span midnight
  }
  bool matched = false;
  for (const std::uint32_t seed : candidates) {
    ReferenceFire reference(Variant::Fire, 17, 9, seed);
    for (int frame = 0; frame < 3; ++frame) reference.Step();
    matched = matched || reference.Field() == field;
  }
  EXPECT_TRUE(matched) << "no seed from " << before << " to " << after << " gives the tool's field";
}

}  // namespace
