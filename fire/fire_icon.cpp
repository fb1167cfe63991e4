#include "fire/fire_icon.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/pixel_surface.h"
#include "engine/random_source.h"

namespace fire {

namespace {

constexpr std::uint32_t kSeed = 1440;
constexpr int kFrames = 64;
// The field is a little taller than the icon, so the flame's base sits above
// the seeded bottom rows.
constexpr int kFieldHeight = kIconSize + 4;

// Half the flame's width at row y (in half pixels): a point at the top,
// widening to the belly near the bottom, rounded off at the base.
int HalfWidthTimesTwo(int y) {
  constexpr int kTip = 2;
  constexpr int kBelly = 24;
  if (y < kTip) {
    return -1;
  }
  if (y <= kBelly) {
    return 1 + (y - kTip) * 26 / (kBelly - kTip);
  }
  const int below = y - kBelly;
  return 27 - below * below / 3;
}

// A slight lean of the flame's centre line, in half pixels.
int CentreTimesTwo(int y) {
  static constexpr std::array<int, 8> kLean = {0, 1, 2, 2, 1, 0, -1, -1};
  return kIconSize + (y < 20 ? kLean[static_cast<std::size_t>(y / 3 % 8)] : 0);
}

}  // namespace

FireIconImage MakeFireIcon() {
  FireIconImage image;
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    const auto colour = static_cast<std::uint32_t>(engine::FlameColourValue(static_cast<int>(i)));
    const std::uint32_t red = colour & 0xFF;
    const std::uint32_t green = colour >> 8 & 0xFF;
    const std::uint32_t blue = colour >> 16 & 0xFF;
    image.palette[i] = red << 16 | green << 8 | blue;
  }

  engine::FireHeatField field = engine::MakeFireHeatField(kIconSize, kFieldHeight);
  engine::RandomSource random(kSeed);
  engine::ColorTable unusedColours{};
  std::vector<std::int32_t> scratch(static_cast<std::size_t>(kIconSize) * kFieldHeight);
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(scratch.data()), kIconSize * 4};
  for (int frame = 0; frame < kFrames; ++frame) {
    engine::SeedBottomRows(field, random);
    engine::ScatterSparks(field, random);
    engine::reference::PropagateAndMap(field, unusedColours, surface);
  }

  for (int y = 0; y < kIconSize; ++y) {
    int rowSum = 0;
    for (int x = 1; x < kIconSize - 1; ++x) {
      rowSum += field.At(x, y + 1);
    }
    const int rowMean = rowSum / (kIconSize - 2);
    const int halfWidth = HalfWidthTimesTwo(y);
    const int centre = CentreTimesTwo(y);
    for (int x = 0; x < kIconSize; ++x) {
      const auto at = static_cast<std::size_t>(y * kIconSize + x);
      const int offset = 2 * x + 1 - centre;
      const int distance = offset < 0 ? -offset : offset;
      if (distance > halfWidth) {
        image.transparent[at] = 1;
        continue;
      }
      // Red at the tip and the rim, orange higher up, yellow to white in the
      // core near the base; the simulated heat's
      // variation along the row adds the flicker.
      const int heat = field.At(std::clamp(x, 1, kIconSize - 2), y + 1);
      const int height = 30 + y * 45 / kIconSize;
      const int core = halfWidth > 0 ? 36 - distance * 48 / halfWidth : 0;
      const int index = std::clamp(height + core + (heat - rowMean) / 2, 22, 110);
      image.indices[at] = static_cast<std::uint8_t>(index);
    }
  }
  return image;
}

const platform::FormIcon& FireFormIcon() {
  static const std::array<std::uint32_t, kIconSize * kIconSize> pixels = [] {
    const FireIconImage image = MakeFireIcon();
    std::array<std::uint32_t, kIconSize * kIconSize> argb{};
    for (std::size_t i = 0; i < argb.size(); ++i) {
      argb[i] = image.transparent[i] != 0 ? 0u : 0xFF000000u | image.palette[image.indices[i]];
    }
    return argb;
  }();
  static const platform::FormIcon icon{kIconSize, kIconSize, pixels.data()};
  return icon;
}

}  // namespace fire
