/*
 * Reduces the system clock to the local time of day.
 */
#include "engine/random_source.h"

#include <ctime>

namespace engine {

std::uint32_t SecondsSinceLocalMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // 01:02:03 gives 3600 + 120 + 3 = 3723; the date is dropped, so values recur daily.
  return static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace engine
