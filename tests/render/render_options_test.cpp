// What the command line accepts, and the limits at their edges. The
// messages for what it refuses are checked on the real tool
// (error_paths_test.cpp).

#include "tools/fire_render/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using fire_render::ParseOptions;
using fire_render::ParseResult;
using fire_render::Variant;

ParseResult Parse(const std::vector<std::string_view>& args) { return ParseOptions(args); }

TEST(RenderOptions, DefaultsAreOneFireFrameAtTheWindowSize) {
  const ParseResult result = Parse({"--png", "a.png"});
  ASSERT_TRUE(result.options) << result.error;
  const auto& o = *result.options;
  EXPECT_EQ(o.variant, Variant::Fire);
  EXPECT_EQ(o.width, 494);
  EXPECT_EQ(o.height, 368);
  EXPECT_EQ(o.frames, 1);
  EXPECT_FALSE(o.seedGiven);
  EXPECT_EQ(o.png, "a.png");
  EXPECT_FALSE(o.gif || o.rawField || o.rawPixels);
}

TEST(RenderOptions, TakesSeparateAndJoinedValues) {
  const ParseResult result = Parse({"--variant=emberlux", "--size", "3x5", "--frames=0", "--seed", "4294967295",
                                    "--raw-field=f.raw", "--raw-pixels", "p.raw", "--gif", "g.gif", "--png=x=y.png"});
  // --gif with zero frames is refused; everything else is read.
  EXPECT_FALSE(result.options);
  const ParseResult withoutGif = Parse({"--variant=emberlux", "--size", "3x5", "--frames=0", "--seed", "4294967295",
                                        "--raw-field=f.raw", "--raw-pixels", "p.raw", "--png=x=y.png"});
  ASSERT_TRUE(withoutGif.options) << withoutGif.error;
  const auto& o = *withoutGif.options;
  EXPECT_EQ(o.variant, Variant::Emberlux);
  EXPECT_EQ(o.width, 3);
  EXPECT_EQ(o.height, 5);
  EXPECT_EQ(o.frames, 0);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.rawField, "f.raw");
  EXPECT_EQ(o.rawPixels, "p.raw");
  EXPECT_EQ(o.png, "x=y.png");
}

TEST(RenderOptions, HelpWinsOverEverythingElse) {
  for (const auto& args : std::vector<std::vector<std::string_view>>{{"--help"}, {"-h"}, {"--size", "1x1", "--help"}}) {
    const ParseResult result = Parse(args);
    EXPECT_TRUE(result.help);
    EXPECT_FALSE(result.options);
  }
}

// The limits, each at its edge: accepted on one side, refused on the other.
struct Edge {
  std::vector<std::string_view> args;
  bool accepted;
};

void PrintTo(const Edge& edge, std::ostream* out) {
  for (std::string_view arg : edge.args) *out << arg << ' ';
  *out << (edge.accepted ? "(accepted)" : "(refused)");
}

class RenderOptionsEdge : public ::testing::TestWithParam<Edge> {};

TEST_P(RenderOptionsEdge, AcceptsUpToTheLimit) {
  const ParseResult result = Parse(GetParam().args);
  EXPECT_EQ(result.options.has_value(), GetParam().accepted) << result.error;
  EXPECT_EQ(result.error.empty(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RenderOptionsEdge,
    ::testing::Values(
        Edge{{"--size", "3x5", "--png", "a"}, true}, Edge{{"--size", "2x5", "--png", "a"}, false},
        Edge{{"--size", "3x4", "--png", "a"}, false},
        // 2^25 pixels: 8192 x 4096, and 7680 x 4320 within it.
        Edge{{"--size", "8192x4096", "--png", "a"}, true}, Edge{{"--size", "8193x4096", "--png", "a"}, false},
        Edge{{"--size", "7680x4320", "--png", "a"}, true},
        // The Emberlux_ grid: 2^26 cells of at least 501 a row, so 133949 rows
        // fit and 133950 do not, however narrow the field; Fire has no grid.
        Edge{{"--variant", "emberlux", "--size", "3x133949", "--png", "a"}, true},
        Edge{{"--variant", "emberlux", "--size", "3x133950", "--png", "a"}, false},
        Edge{{"--variant", "fire", "--size", "3x133950", "--png", "a"}, true},
        // GIF sides are 16-bit.
        Edge{{"--size", "65535x5", "--gif", "a"}, true}, Edge{{"--size", "65536x5", "--gif", "a"}, false},
        Edge{{"--size", "65536x5", "--png", "a"}, true},
        Edge{{"--frames", "2147483647", "--png", "a"}, true}, Edge{{"--frames", "2147483648", "--png", "a"}, false},
        Edge{{"--frames", "1", "--gif", "a"}, true}, Edge{{"--frames", "0", "--gif", "a"}, false},
        Edge{{"--seed", "0", "--png", "a"}, true}, Edge{{"--seed", "4294967295", "--png", "a"}, true},
        Edge{{"--seed", "4294967296", "--png", "a"}, false}));

}  // namespace
