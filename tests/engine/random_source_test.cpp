#include "engine/random_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/round_half_even.h"

namespace {

TEST(RandomSource, DrawsAreTopBitsOfTheTwisterScaled) {
  engine::RandomSource source(5489u);
  std::mt19937 twister(5489u);
  for (int i = 0; i < 1000; ++i) {
    const float r = source.Next();
    EXPECT_EQ(r, static_cast<float>(twister() >> 8) / 16777216.0f);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
  }
}

TEST(RandomSource, SameSeedSameDrawsOtherSeedOtherDraws) {
  engine::RandomSource a(42), b(42), c(43);
  int differences = 0;
  for (int i = 0; i < 100; ++i) {
    const float ra = a.Next();
    EXPECT_EQ(ra, b.Next());
    differences += ra != c.Next() ? 1 : 0;
  }
  EXPECT_GT(differences, 90);
}

TEST(RandomSource, SecondsSinceMidnightIsWithinADay) { EXPECT_LT(engine::SecondsSinceLocalMidnight(), 86400u); }

struct RoundCase {
  double value;
  int expected;
};

class RoundHalfEvenTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, RoundsToNearestTiesToEven) {
  EXPECT_EQ(engine::RoundHalfEven(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundHalfEvenTest,
                         testing::Values(RoundCase{92.5, 92}, RoundCase{93.5, 94}, RoundCase{12.5, 12},
                                         RoundCase{37.5, 38}, RoundCase{0.5, 0}, RoundCase{1.5, 2},
                                         RoundCase{61.5, 62}, RoundCase{184.5, 184}, RoundCase{62.5, 62},
                                         RoundCase{185.5, 186}, RoundCase{0.0, 0}, RoundCase{104.999, 105},
                                         RoundCase{80.4999, 80}, RoundCase{-0.5, 0}, RoundCase{-1.5, -2},
                                         RoundCase{2.5000001, 3}));

}  // namespace
