#pragma once

// Waiting for a condition with a deadline, instead of sleeping a fixed time.

#include <chrono>
#include <thread>

namespace gui_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Calls `condition` until it returns true (then true) or `timeout` has passed
// (then false), pausing `step` between calls.
template <typename Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds timeout, std::chrono::milliseconds step = 5ms) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (condition()) {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(step);
  }
}

}  // namespace gui_test
