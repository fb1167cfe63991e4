#include "engine/random_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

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

// The local wall clock at `t`, read the C library's way: hours, minutes and
// seconds since the day began.
struct WallClock {
  int hour;
  int minute;
  int second;
  std::uint32_t SinceMidnight() const { return static_cast<std::uint32_t>((hour * 60 + minute) * 60 + second); }
};

WallClock LocalWallClock(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

// The value lies between the clock read just before and just after the
// call; a call that straddles midnight may give either day's end or start.
// A reading at a whole minute cannot tell whether the seconds were counted,
// so the test goes on until it has had a reading at some other second.
TEST(RandomSource, SecondsSinceMidnightFollowTheLocalClock) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool sawSeconds = false;
  while (!sawSeconds && std::chrono::steady_clock::now() < deadline) {
    const WallClock before = LocalWallClock(std::time(nullptr));
    const std::uint32_t seconds = engine::SecondsSinceLocalMidnight();
    const WallClock after = LocalWallClock(std::time(nullptr));
    const std::uint32_t from = before.SinceMidnight(), to = after.SinceMidnight();
    ASSERT_LT(seconds, 86400u);
    if (from <= to) {
      ASSERT_GE(seconds, from);
      ASSERT_LE(seconds, to);
    } else {  // across midnight
      ASSERT_TRUE(seconds >= from || seconds <= to) << seconds << " is neither after " << from << " nor before " << to;
    }
    sawSeconds = before.second != 0 && from == to;
    if (!sawSeconds) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(sawSeconds) << "the clock showed no second but :00 for five seconds";
}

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
