#pragma once

#include <cstdint>

#include "engine/mersenne_twister.h"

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
// Defined here so that a caller holding the concrete type (the frame step's
// overloads for it) draws without a virtual call.
class RandomSource final : public UniformSource {
 public:
  // A draw's value in units of 2^-24: Next() is exactly NextUnits() * 2^-24,
  // so a caller can do its arithmetic on the draw in integers, exactly.
  static constexpr int kUnitBits = 24;

  explicit RandomSource(std::uint32_t seed) : generator_(seed) {}
  std::uint32_t NextUnits() { return generator_() >> (32 - kUnitBits); }
  float Next() override {
    constexpr float kScale = 1.0f / 16777216.0f;  // 2^-24
    return static_cast<float>(NextUnits()) * kScale;
  }

 private:
  MersenneTwister32 generator_;
};

// Seconds since local midnight: what the windows seed their source with.
std::uint32_t SecondsSinceLocalMidnight();

}  // namespace engine
