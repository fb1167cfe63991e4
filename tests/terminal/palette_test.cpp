// The 256-colour choice: the quick search gives the plain scan's entry.

#include <gtest/gtest.h>

#include <random>

#include "engine/color_table.h"
#include "fire/dib_colour.h"
#include "platform/terminal/palette.h"

namespace {

using platform::terminal::NearestPaletteIndex;
using platform::terminal::NearestPaletteIndexByScan;
using platform::terminal::PaletteColour;

TEST(Palette, EntriesAreXtermsCubeAndGreys) {
  const struct {
    int index;
    std::uint32_t colour;
  } cases[] = {
      {16, 0x000000}, {17, 0x00005F}, {21, 0x0000FF}, {22, 0x005F00}, {52, 0x5F0000},
      {196, 0xFF0000}, {226, 0xFFFF00}, {231, 0xFFFFFF}, {232, 0x080808}, {255, 0xEEEEEE},
  };
  for (const auto& c : cases) EXPECT_EQ(PaletteColour(c.index), c.colour) << c.index;
}

TEST(Palette, EveryPaletteColourIsItsOwnNearest) {
  for (int index = 16; index < 256; ++index) {
    EXPECT_EQ(PaletteColour(NearestPaletteIndex(PaletteColour(index))), PaletteColour(index)) << index;
  }
}

TEST(Palette, QuickSearchMatchesTheScanOnTheFlameColoursAndAGridAndRandomColours) {
  engine::ColorTable table{};
  engine::CreateColorTable(table, DibColour);
  for (const auto entry : table) {
    const auto colour = static_cast<std::uint32_t>(entry) & 0xFFFFFF;
    ASSERT_EQ(NearestPaletteIndex(colour), NearestPaletteIndexByScan(colour)) << std::hex << colour;
  }
  for (int r = 0; r < 256; r += 5) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 5) {
        const auto colour = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        ASSERT_EQ(NearestPaletteIndex(colour), NearestPaletteIndexByScan(colour)) << std::hex << colour;
      }
    }
  }
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t colour = random() & 0xFFFFFF;
    ASSERT_EQ(NearestPaletteIndex(colour), NearestPaletteIndexByScan(colour)) << std::hex << colour;
  }
}

TEST(Palette, NearestIsMeasuredWithTheWeights) {
  // Dark grey 0x303030: grey 236 (0x303030) itself. A dark green: the cube.
  EXPECT_EQ(NearestPaletteIndex(0x303030), 236);
  EXPECT_EQ(NearestPaletteIndex(0x005F00), 22);
  // Pure red between cube levels 135 and 175: 150 is nearer to 135.
  EXPECT_EQ(NearestPaletteIndex(0x960000), 16 + 36 * 2);
  // Where the weights decide (red 2, green 4, blue 3; unweighted, or red and
  // blue the other way round, give another entry): a dark red is black,
  // not grey 232; a dark purple is grey 234, not cube entry 53.
  EXPECT_EQ(NearestPaletteIndex(0x100000), 16);
  EXPECT_EQ(NearestPaletteIndex(0x400030), 234);
}

}  // namespace
