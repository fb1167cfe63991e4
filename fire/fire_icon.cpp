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

// The flame's outline and colours are laid out on the 32-pixel icon; every
// length below is scaled from it (to `size` / 32), in integers, so that at 32
// each is exactly the 32-pixel icon's own number.

// Half the flame's width at row y (in half pixels): a point at the top,
// widening to the belly near the bottom, rounded off at the base.
int HalfWidthTimesTwo(int y, int size) {
  const int tip = 2 * size / 32;
  const int belly = 24 * size / 32;
  const int widening = 26 * size / 32;
  if (y < tip) {
    return -1;
  }
  if (y <= belly) {
    return 1 + (y - tip) * widening / (belly - tip);
  }
  const int below = y - belly;
  return 1 + widening - below * below * 32 / (3 * size);
}

// A slight lean of the flame's centre line, in half pixels: steps of three
// rows of the 32-pixel icon, in the upper part. Above 32 pixels the lean runs
// smoothly from one step to the next, where steps would show as jags.
int CentreTimesTwo(int y, int size) {
  static constexpr std::array<int, 8> kLean = {0, 1, 2, 2, 1, 0, -1, -1};
  const int step = 3 * size;  // in 32nds of a row
  const int at = y * 32;
  const int end = 20 * size;
  if (at >= end) {
    return size;
  }
  const int lean = kLean[static_cast<std::size_t>(at / step % 8)];
  if (size <= kIconSize) {
    return size + lean * size / 32;
  }
  const int next = at / step * step + step >= end ? 0 : kLean[static_cast<std::size_t>((at / step + 1) % 8)];
  return size + (lean * (step - at % step) + next * (at % step)) * size / (32 * step);
}

}  // namespace

FireIconPicture DrawFireIcon(int size) {
  FireIconPicture image;
  size = std::clamp(size, kSmallestIconSize, kLargestIconSize);
  image.size = size;
  const auto cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  image.indices.assign(cells, 0);
  image.transparent.assign(cells, 0);
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    const auto colour = static_cast<std::uint32_t>(engine::FlameColourValue(static_cast<int>(i)));
    const std::uint32_t red = colour & 0xFF;
    const std::uint32_t green = colour >> 8 & 0xFF;
    const std::uint32_t blue = colour >> 16 & 0xFF;
    image.palette[i] = red << 16 | green << 8 | blue;
  }

  // The field is a little taller than the icon, so the flame's base sits
  // above the seeded bottom rows; the heat climbs about a row a frame, so
  // twice the size in frames fills it.
  const int fieldHeight = size + 4;
  engine::FireHeatField field = engine::MakeFireHeatField(size, fieldHeight);
  engine::RandomSource random(kSeed);
  engine::ColorTable unusedColours{};
  std::vector<std::int32_t> scratch(static_cast<std::size_t>(size) * static_cast<std::size_t>(fieldHeight));
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(scratch.data()), size * 4};
  for (int frame = 0; frame < 2 * size; ++frame) {
    engine::SeedBottomRows(field, random);
    engine::ScatterSparks(field, random);
    engine::reference::PropagateAndMap(field, unusedColours, surface);
  }

  for (int y = 0; y < size; ++y) {
    int rowSum = 0;
    for (int x = 1; x < size - 1; ++x) {
      rowSum += field.At(x, y + 1);
    }
    const int rowMean = rowSum / (size - 2);
    const int halfWidth = HalfWidthTimesTwo(y, size);
    const int centre = CentreTimesTwo(y, size);
    for (int x = 0; x < size; ++x) {
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x);
      const int offset = 2 * x + 1 - centre;
      const int distance = offset < 0 ? -offset : offset;
      if (distance > halfWidth) {
        image.transparent[at] = 1;
        continue;
      }
      // Red at the tip and the rim, orange higher up, yellow to white in the
      // core near the base; the simulated heat's
      // variation along the row adds the flicker.
      const int heat = field.At(std::clamp(x, 1, size - 2), y + 1);
      const int height = 30 + y * 45 / size;
      const int core = halfWidth > 0 ? 36 - distance * 48 / halfWidth : 0;
      const int index = std::clamp(height + core + (heat - rowMean) / 2, 22, 110);
      image.indices[at] = static_cast<std::uint8_t>(index);
    }
  }
  return image;
}

FireIconImage MakeFireIcon() {
  const FireIconPicture drawn = DrawFireIcon(kIconSize);
  FireIconImage image;
  std::copy(drawn.indices.begin(), drawn.indices.end(), image.indices.begin());
  std::copy(drawn.transparent.begin(), drawn.transparent.end(), image.transparent.begin());
  image.palette = drawn.palette;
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
