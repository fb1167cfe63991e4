#include "engine/random_source.h"

#include <ctime>

namespace engine {

float RandomSource::Next() {
  constexpr float kScale = 1.0f / 16777216.0f;  // 2^-24
  return static_cast<float>(generator_() >> 8) * kScale;
}

std::uint32_t SecondsSinceLocalMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace engine
