#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace fire_render {

// The "frame i/N" line on standard error: silent for the first second, so
// quick renders print nothing, then rewritten in place with a carriage
// return at most ten times a second. Pure: the caller passes the time and
// prints what comes back.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressLine(std::int64_t totalFrames, Clock::time_point start) : total_(totalFrames), start_(start) {}

  // After frame `done` (1 ... N) has been rendered: the text to print, or
  // nothing.
  std::string Update(std::int64_t done, Clock::time_point now);

  // After the render: ends the line if one was started.
  std::string Finish() const { return shown_ ? "\n" : ""; }

 private:
  std::int64_t total_;
  Clock::time_point start_;
  Clock::time_point lastShown_{};
  bool shown_ = false;
};

}  // namespace fire_render
