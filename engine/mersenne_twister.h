#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

// The 32-bit Mersenne Twister (MT19937), giving the same outputs as
// std::mt19937 from the same seed. Written out so that a draw is inline: a
// load, the tempering and, every 624 draws, one refill of the state whose
// loop has no data-dependent branch (the library's chooses the twist constant
// by a branch on a random bit).
class MersenneTwister32 {
 public:
  explicit MersenneTwister32(std::uint32_t seed);

  std::uint32_t operator()() {
    if (index_ >= kStateSize) Refill();
    std::uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
  }

 private:
  static constexpr std::size_t kStateSize = 624;

  void Refill();

  std::array<std::uint32_t, kStateSize> state_;
  std::size_t index_;
};

}  // namespace engine
