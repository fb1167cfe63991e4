#include "engine/random_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <thread>

#include "engine/mersenne_twister.h"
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

// Our twister against the library's, across several refills of the state
// and for seeds with the top bit set, zero and the largest.
TEST(MersenneTwister32, EqualsTheLibrarysTwister) {
  for (const std::uint32_t seed : {0u, 1u, 5489u, 86399u, 0x80000000u, 0xFFFFFFFFu}) {
    engine::MersenneTwister32 ours(seed);
    std::mt19937 library(seed);
    for (int i = 0; i < 5000; ++i) {
      ASSERT_EQ(ours(), library()) << "seed " << seed << ", output " << i;
    }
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

// In a zone five and a half hours ahead of UTC, against a reference worked
// out from the seconds since the epoch alone: local midnight is not UTC's,
// and the offset is not whole hours, so the minutes must be counted too.
TEST(RandomSource, SecondsSinceMidnightAreTheLocalZones) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "a WebAssembly build takes its zone from the host, not from TZ";
#else
  const char* before = std::getenv("TZ");
  const std::string saved = before != nullptr ? before : "";
  setenv("TZ", "FIRE-05:30", 1);
  tzset();
  constexpr std::time_t kAhead = 5 * 3600 + 30 * 60;
  bool read = false;
  for (int tries = 0; tries < 100 && !read; ++tries) {
    const std::time_t from = std::time(nullptr);
    const std::uint32_t seconds = engine::SecondsSinceLocalMidnight();
    const std::time_t to = std::time(nullptr);
    if (from != to) continue;  // a second ended meanwhile
    read = true;
    EXPECT_EQ(seconds, static_cast<std::uint32_t>((from + kAhead) % 86400));
  }
  EXPECT_TRUE(read);
  if (before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
#endif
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

// The fixed-point form (24 fraction bits, as a RandomSource's draws) must
// round every value exactly as the floating one: each half and its
// neighbours one unit either side, over the whole range the frame step forms
// (seeds 80 ... 105, columns up to a few thousand), and the cases above.
TEST(RoundHalfEvenFixed, EqualsTheFloatingRoundingOnHalvesAndTheirNeighbours) {
  constexpr int kBits = 24;
  constexpr double kUnit = 1.0 / 16777216.0;
  for (std::uint64_t whole = 0; whole < 4000; ++whole) {
    const std::uint64_t half = (whole << kBits) + (std::uint64_t{1} << (kBits - 1));
    for (const std::uint64_t units : {half - 1, half, half + 1, whole << kBits, (whole << kBits) + 1}) {
      ASSERT_EQ(engine::RoundHalfEvenFixed<kBits>(units), engine::RoundHalfEven(static_cast<double>(units) * kUnit))
          << units << " units";
    }
  }
  for (const RoundCase& c : {RoundCase{92.5, 92}, RoundCase{93.5, 94}, RoundCase{184.5, 184}, RoundCase{185.5, 186}}) {
    EXPECT_EQ(engine::RoundHalfEvenFixed<kBits>(static_cast<std::uint64_t>(c.value * 16777216.0)), c.expected);
  }
}

}  // namespace
