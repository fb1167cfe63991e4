// What the command line accepts, up to the limits' edges. What it refuses,
// one step past each edge, is in the one table of refused calls, checked on
// the real tool with its messages (error_paths_test.cpp).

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

TEST(RenderOptions, QuietVersionAndStandardOutput) {
  const ParseResult quiet = Parse({"-q", "--raw-pixels", "-", "--png", "a"});
  ASSERT_TRUE(quiet.options) << quiet.error;
  EXPECT_TRUE(quiet.options->quiet);
  EXPECT_EQ(quiet.options->rawPixels, "-");
  EXPECT_FALSE(Parse({"--png", "a"}).options->quiet);
  for (const auto& args : std::vector<std::vector<std::string_view>>{{"--version"}, {"-V", "--png", "a"}}) {
    EXPECT_TRUE(Parse(args).version);
  }
  // A file name may start with a dash; only "-" alone is standard output.
  const ParseResult dashed = Parse({"--png", "-x.png", "--gif=--"});
  ASSERT_TRUE(dashed.options) << dashed.error;
  EXPECT_EQ(dashed.options->png, "-x.png");
  EXPECT_EQ(dashed.options->gif, "--");
}

// Accepted at each limit's edge (and in getopt_long's forms); one step
// past the edge is refused, as the refused calls' table shows.
struct Accepted {
  std::vector<std::string_view> args;
};

void PrintTo(const Accepted& accepted, std::ostream* out) {
  for (std::string_view arg : accepted.args) *out << arg << ' ';
}

class RenderOptionsEdge : public ::testing::TestWithParam<Accepted> {};

TEST_P(RenderOptionsEdge, AcceptsUpToTheLimit) {
  const ParseResult result = Parse(GetParam().args);
  EXPECT_TRUE(result.options.has_value()) << result.error;
  EXPECT_EQ(result.error, "");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RenderOptionsEdge,
    ::testing::Values(
        Accepted{{"--size", "3x5", "--png", "a"}},
        // 2^25 pixels: 8192 x 4096, and 7680 x 4320 within it.
        Accepted{{"--size", "8192x4096", "--png", "a"}},
        Accepted{{"--size", "7680x4320", "--png", "a"}},
        // The Emberlux_ grid: 133949 rows of at least 501 cells fit in 2^26;
        // Fire has no grid.
        Accepted{{"--variant", "emberlux", "--size", "3x133949", "--png", "a"}},
        Accepted{{"--variant", "fire", "--size", "3x133950", "--png", "a"}},
        // GIF sides are 16-bit; libpng's are at most a million.
        Accepted{{"--size", "65535x5", "--gif", "a"}},
        Accepted{{"--size", "65536x5", "--png", "a"}},
        Accepted{{"--size", "1000000x5", "--png", "a"}},
        Accepted{{"--size", "5x1000000", "--raw-field", "a"}},
        Accepted{{"--frames", "2147483647", "--png", "a"}},
        Accepted{{"--frames", "1", "--gif", "a"}},
        Accepted{{"--seed", "0", "--png", "a"}},
        Accepted{{"--seed", "4294967295", "--png", "a"}},
        // "--" ends the options; unambiguous abbreviations are the options.
        Accepted{{"--png", "a", "--"}},
        Accepted{{"--var", "emberlux", "--fr=2", "--raw-f", "a"}}));

}  // namespace
