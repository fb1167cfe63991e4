// Which pointer positions end a form that ends on activity: the first one
// seen is only the reference; a later one ends it once it is more than the
// threshold away along either axis, in either direction.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/activity_rule.h"

namespace {

constexpr int kX = 300;  // where the pointer is first seen
constexpr int kY = 200;

TEST(ActivityRule, EndsOnlyBeyondTheThresholdAlongEitherAxis) {
  static_assert(platform::ActivityRule::kThreshold == 10);
  struct Case {
    int dx;
    int dy;
    bool ends;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0, false},     {10, 0, false},  {11, 0, true},   {-10, 0, false}, {-11, 0, true},
           {0, 10, false},    {0, 11, true},   {0, -10, false}, {0, -11, true},  {10, 10, false},
           {-10, -10, false}, {10, -11, true}, {-11, 10, true}, {400, 0, true},  {0, -300, true},
       }) {
    platform::ActivityRule rule;
    ASSERT_FALSE(rule.PointerAt(kX, kY));
    EXPECT_EQ(rule.PointerAt(kX + c.dx, kY + c.dy), c.ends) << "moved by " << c.dx << ", " << c.dy;
  }
}

// The first position is the reference for good: small steps that add up
// past the threshold end it, and a position far from anything seen before
// is no activity while it is the first.
TEST(ActivityRule, MeasuresFromTheFirstPositionSeen) {
  platform::ActivityRule rule;
  EXPECT_FALSE(rule.PointerAt(5000, -7000));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5006, -7000}, {5010, -6994}, {5004, -6990}}) {
    EXPECT_FALSE(rule.PointerAt(x, y)) << x << ", " << y;
  }
  EXPECT_TRUE(rule.PointerAt(5011, -6995));
  EXPECT_FALSE(rule.PointerAt(5000, -7000));
}

}  // namespace
