/*
 * Decides from the caller's clock whether a progress update is due.
 */
#include "tools/fire_render/progress_line.h"

namespace fire_render {

std::string ProgressLine::Update(std::int64_t done, Clock::time_point now) {
  using std::chrono::milliseconds;
  if (now - start_ < milliseconds(1000)) return {};
  // The last frame skips the 100 ms limit, so the line can end at N/N.
  if (shown_ && done != total_ && now - lastShown_ < milliseconds(100)) return {};
  shown_ = true;
  lastShown_ = now;
  return "\rfire-render: frame " + std::to_string(done) + "/" + std::to_string(total_);
}

}  // namespace fire_render
