#pragma once

// When Timer1 ticks, the same for every backend that runs its own timer: the
// ticks fall on a fixed grid of `interval` steps from the start, so they do
// not drift; a tick is due once its slot has come, and slots that passed while
// a handler ran late are skipped, not delivered in a burst. The grid takes the
// time as an argument and reads no clock, so a backend can call it from
// whatever wakes it (a poll timeout, a browser's timer).

#include <chrono>

namespace platform {

class TimerGrid {
 public:
  using Clock = std::chrono::steady_clock;

  // An interval of 0 is a timer that never ticks.
  TimerGrid(std::chrono::milliseconds interval, Clock::time_point start) : interval_(interval), next_(start + interval) {}

  bool Due(Clock::time_point now) const { return interval_.count() > 0 && now >= next_; }

  // After a tick's handler returned at `after`: the next slot is the one
  // after the slot that ran, or the first still to come if that has passed.
  void Ran(Clock::time_point after) {
    next_ += interval_;
    if (next_ <= after) {
      next_ += ((after - next_) / interval_ + 1) * interval_;
    }
  }

  // Whole milliseconds from `now` until the next tick is due, rounded up so
  // that a wait of that length never ends early; 0 when it is due, -1 for a
  // timer that never ticks.
  int WaitMilliseconds(Clock::time_point now) const {
    if (interval_.count() <= 0) {
      return -1;
    }
    if (now >= next_) {
      return 0;
    }
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next_ - now).count());
  }

  // The exact time from `now` until the next tick is due, for a wait at the
  // clock's own precision: zero when it is due, Clock::duration::max() for
  // a timer that never ticks.
  Clock::duration Remaining(Clock::time_point now) const {
    if (interval_.count() <= 0) {
      return Clock::duration::max();
    }
    return now >= next_ ? Clock::duration::zero() : next_ - now;
  }

  Clock::time_point Next() const { return next_; }

 private:
  std::chrono::milliseconds interval_;
  Clock::time_point next_;
};

}  // namespace platform
