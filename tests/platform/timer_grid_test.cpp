// Timer1's grid without a clock: the times are given.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/timer_grid.h"

namespace {

using platform::TimerGrid;
using std::chrono::microseconds;
using std::chrono::milliseconds;

const TimerGrid::Clock::time_point kStart{std::chrono::seconds(1000)};

TimerGrid::Clock::time_point At(microseconds sinceStart) { return kStart + sinceStart; }

TEST(TimerGrid, TicksOnTheGridFromTheStartWithoutDrift) {
  TimerGrid grid(milliseconds(25), kStart);
  EXPECT_FALSE(grid.Due(At(microseconds(24'999))));
  EXPECT_TRUE(grid.Due(At(microseconds(25'000))));
  // A tick that ran 3 ms late and took 4 ms: the next is still due at 50 ms.
  grid.Ran(At(microseconds(32'000)));
  EXPECT_EQ(grid.Next(), At(microseconds(50'000)));
  EXPECT_FALSE(grid.Due(At(microseconds(49'999))));
  EXPECT_TRUE(grid.Due(At(microseconds(50'000))));
}

TEST(TimerGrid, SkipsTheSlotsThatPassedWhileAHandlerRan) {
  TimerGrid grid(milliseconds(25), kStart);
  // The tick due at 25 ms returned at 101 ms: 50 and 75 are gone, 100 too.
  grid.Ran(At(microseconds(101'000)));
  EXPECT_EQ(grid.Next(), At(microseconds(125'000)));
  // Returning exactly on a slot skips that slot as well: it is not due twice.
  grid.Ran(At(microseconds(175'000)));
  EXPECT_EQ(grid.Next(), At(microseconds(200'000)));
}

// A handler that ends just before the next slot, exactly on it or just
// after it: the slot it ended before is still due; one it reached is gone,
// whether it is the next slot or a later one.
TEST(TimerGrid, AHandlerEndingOnASlotSkipsItOneEndingBeforeDoesNot) {
  struct Case {
    std::chrono::nanoseconds after;  // when the tick due at 25 ms returned
    microseconds next;
  };
  for (const Case& c : {Case{microseconds(25'000), microseconds(50'000)},
                        Case{microseconds(50'000) - std::chrono::nanoseconds(1), microseconds(50'000)},
                        Case{microseconds(50'000), microseconds(75'000)},
                        Case{microseconds(50'000) + std::chrono::nanoseconds(1), microseconds(75'000)},
                        Case{microseconds(75'000) - std::chrono::nanoseconds(1), microseconds(75'000)},
                        Case{microseconds(75'000), microseconds(100'000)},
                        Case{microseconds(75'001), microseconds(100'000)}}) {
    TimerGrid grid(milliseconds(25), kStart);
    ASSERT_TRUE(grid.Due(At(microseconds(25'000))));
    grid.Ran(kStart + c.after);
    EXPECT_EQ(grid.Next(), At(c.next)) << c.after.count() << " ns";
    EXPECT_FALSE(grid.Due(At(c.next) - std::chrono::nanoseconds(1))) << c.after.count() << " ns";
    EXPECT_TRUE(grid.Due(At(c.next))) << c.after.count() << " ns";
  }
}

TEST(TimerGrid, WaitsWholeMillisecondsRoundedUp) {
  TimerGrid grid(milliseconds(25), kStart);
  struct Case {
    microseconds now;
    int wait;
  };
  for (const Case& c : {Case{microseconds(0), 25}, Case{microseconds(24'001), 1}, Case{microseconds(24'999), 1},
                        Case{microseconds(20'000), 5}, Case{microseconds(19'500), 6}, Case{microseconds(25'000), 0},
                        Case{microseconds(90'000), 0}}) {
    EXPECT_EQ(grid.WaitMilliseconds(At(c.now)), c.wait) << c.now.count() << " us";
  }
  // A whole number of milliseconds and a nanosecond either side of it.
  const auto slot = At(microseconds(25'000));
  EXPECT_EQ(grid.WaitMilliseconds(slot - milliseconds(3)), 3);
  EXPECT_EQ(grid.WaitMilliseconds(slot - milliseconds(3) + std::chrono::nanoseconds(1)), 3);
  EXPECT_EQ(grid.WaitMilliseconds(slot - milliseconds(3) - std::chrono::nanoseconds(1)), 4);
  EXPECT_EQ(grid.WaitMilliseconds(slot - std::chrono::nanoseconds(1)), 1);
}

// The exact wait: to the microsecond (no rounding) before a slot, zero from
// the slot on, and measured to the slot that comes next after a late tick.
TEST(TimerGrid, RemainingIsTheExactTimeToTheNextSlot) {
  TimerGrid grid(milliseconds(25), kStart);
  EXPECT_EQ(grid.Remaining(At(microseconds(0))), microseconds(25000));
  EXPECT_EQ(grid.Remaining(At(microseconds(24001))), microseconds(999));
  EXPECT_EQ(grid.Remaining(At(microseconds(24999))), microseconds(1));
  EXPECT_EQ(grid.Remaining(At(microseconds(25000))), microseconds(0));
  EXPECT_EQ(grid.Remaining(At(microseconds(31000))), microseconds(0));
  grid.Ran(At(microseconds(25400)));
  EXPECT_EQ(grid.Remaining(At(microseconds(25400))), microseconds(24600));
  grid.Ran(At(microseconds(80100)));  // ran late: slot 75 ms passed, 100 ms is next
  EXPECT_EQ(grid.Remaining(At(microseconds(80100))), microseconds(19900));
  EXPECT_EQ(grid.Remaining(kStart + std::chrono::nanoseconds(99999999)), std::chrono::nanoseconds(1));
}

TEST(TimerGrid, AnIntervalOfZeroNeverTicks) {
  const TimerGrid grid(milliseconds(0), kStart);
  EXPECT_FALSE(grid.Due(At(microseconds(1'000'000))));
  EXPECT_EQ(grid.WaitMilliseconds(At(microseconds(0))), -1);
  EXPECT_EQ(grid.Remaining(At(microseconds(0))), TimerGrid::Clock::duration::max());
}

}  // namespace
