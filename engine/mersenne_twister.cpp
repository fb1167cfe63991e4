#include "engine/mersenne_twister.h"

namespace engine {
namespace {

constexpr std::size_t kShift = 397;
constexpr std::uint32_t kTwist = 0x9908B0DFu;

// The next state word from words i, i + 1 and i + 397: the top bit of the
// first and the low 31 bits of the second, shifted, and the twist constant
// where that pair is odd (a mask of all ones or none, not a branch).
inline std::uint32_t Twisted(std::uint32_t current, std::uint32_t next, std::uint32_t far) {
  const std::uint32_t y = (current & 0x80000000u) | (next & 0x7FFFFFFFu);
  return far ^ (y >> 1) ^ (kTwist & (0u - (y & 1u)));
}

}  // namespace

MersenneTwister32::MersenneTwister32(std::uint32_t seed) : state_{}, index_(kStateSize) {
  state_[0] = seed;
  for (std::size_t i = 1; i < kStateSize; ++i) {
    const std::uint32_t previous = state_[i - 1];
    state_[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
  }
}

void MersenneTwister32::Refill() {
  std::size_t i = 0;
  for (; i < kStateSize - kShift; ++i) {
    state_[i] = Twisted(state_[i], state_[i + 1], state_[i + kShift]);
  }
  for (; i < kStateSize - 1; ++i) {
    state_[i] = Twisted(state_[i], state_[i + 1], state_[i + kShift - kStateSize]);
  }
  state_[kStateSize - 1] = Twisted(state_[kStateSize - 1], state_[0], state_[kShift - 1]);
  index_ = 0;
}

}  // namespace engine
