#pragma once

#include <cstdint>
#include <random>

namespace engine {

// A uniform source of single-precision values r with 0 <= r < 1. The frame
// step takes one draw per use, in a fixed order; tests script the draws.
class UniformSource {
 public:
  virtual ~UniformSource() = default;
  virtual float Next() = 0;
};

// The programs' source: a 32-bit Mersenne Twister, each draw being the top
// 24 bits of one output scaled by 2^-24, so a draw is exact, always below 1,
// and a seed gives the same frames with every compiler and on every platform.
class RandomSource final : public UniformSource {
 public:
  explicit RandomSource(std::uint32_t seed) : generator_(seed) {}
  float Next() override;

 private:
  std::mt19937 generator_;
};

// Seconds since local midnight: what the windows seed their source with.
std::uint32_t SecondsSinceLocalMidnight();

}  // namespace engine
