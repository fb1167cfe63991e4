#include "platform/terminal/palette.h"

#include <array>

namespace platform::terminal {

namespace {

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

int Red(std::uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// The cube levels at most one step from the nearest level to `value`: the
// distance is a sum over the channels, so the nearest level of each is the
// nearest corner; its neighbours are looked at as well, for ties.
struct Levels {
  int first;
  int last;
};

Levels NearLevels(int value) {
  int nearest = 0;
  for (int i = 1; i < 6; ++i) {
    const int d = value - kCubeLevels[static_cast<std::size_t>(i)];
    const int best = value - kCubeLevels[static_cast<std::size_t>(nearest)];
    if (d * d < best * best) nearest = i;
  }
  return {nearest > 0 ? nearest - 1 : 0, nearest < 5 ? nearest + 1 : 5};
}

}  // namespace

std::uint32_t PaletteColour(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return Rgb(grey, grey, grey);
  }
  const int cube = index - 16;
  return Rgb(kCubeLevels[static_cast<std::size_t>(cube / 36)], kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)],
             kCubeLevels[static_cast<std::size_t>(cube % 6)]);
}

int ColourDistance(std::uint32_t a, std::uint32_t b) {
  const int r = Red(a) - Red(b);
  const int g = Green(a) - Green(b);
  const int bl = Blue(a) - Blue(b);
  return 2 * r * r + 4 * g * g + 3 * bl * bl;
}

int NearestPaletteIndexByScan(std::uint32_t colour) {
  int best = 16;
  int bestDistance = ColourDistance(colour, PaletteColour(16));
  for (int index = 17; index < 256; ++index) {
    const int distance = ColourDistance(colour, PaletteColour(index));
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

int NearestPaletteIndex(std::uint32_t colour) {
  const Levels r = NearLevels(Red(colour));
  const Levels g = NearLevels(Green(colour));
  const Levels b = NearLevels(Blue(colour));
  int best = 256;
  int bestDistance = 0;
  const auto consider = [&](int index) {
    const int distance = ColourDistance(colour, PaletteColour(index));
    if (best == 256 || distance < bestDistance || (distance == bestDistance && index < best)) {
      best = index;
      bestDistance = distance;
    }
  };
  for (int ri = r.first; ri <= r.last; ++ri) {
    for (int gi = g.first; gi <= g.last; ++gi) {
      for (int bi = b.first; bi <= b.last; ++bi) consider(16 + 36 * ri + 6 * gi + bi);
    }
  }
  // The greys: the distance to a grey is least at the channels' weighted
  // mean; the greys around it.
  const int mean = (2 * Red(colour) + 4 * Green(colour) + 3 * Blue(colour)) / 9;
  const int step = (mean - 8 + 5) / 10;
  for (int s = step - 2; s <= step + 2; ++s) {
    if (s >= 0 && s < 24) consider(232 + s);
  }
  return best;
}

}  // namespace platform::terminal
