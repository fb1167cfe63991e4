#pragma once

#include <cstdint>

namespace engine {

// Nearest integer, ties to the even one, for values within the range of a
// 32-bit integer. Written out rather than left to the floating-point
// environment, so a changed rounding mode cannot alter a frame; the floor
// comes from the conversion (which truncates towards zero) rather than from
// a library call, so the frame step inlines it.
inline std::int32_t RoundHalfEven(double value) {
  // The steps are comparisons added as 0 or 1 rather than branches: the
  // frame step rounds random values, whose branches would be mispredicted
  // half the time.
  const auto truncated = static_cast<std::int32_t>(value);
  const std::int32_t floor = truncated - static_cast<std::int32_t>(static_cast<double>(truncated) > value);
  const double fraction = value - static_cast<double>(floor);
  const bool up = (fraction > 0.5) | ((fraction == 0.5) & ((floor & 1) != 0));
  return floor + static_cast<std::int32_t>(up);
}

// The same rounding for a non-negative fixed-point value, `units` in steps of
// 2^-FractionBits, in integers alone; the result must fit in 32 bits.
template <int FractionBits>
inline std::int32_t RoundHalfEvenFixed(std::uint64_t units) {
  static_assert(FractionBits > 0 && FractionBits < 63);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (FractionBits - 1);
  constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << FractionBits) - 1;
  const std::uint64_t whole = units >> FractionBits;
  const std::uint64_t fraction = units & kFractionMask;
  const bool up = (fraction > kHalf) | ((fraction == kHalf) & ((whole & 1u) != 0));
  return static_cast<std::int32_t>(whole + static_cast<std::uint64_t>(up));
}

}  // namespace engine
