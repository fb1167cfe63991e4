// The Fire icon: a 32 x 32 flame on a transparent ground, palette indices
// into the flame colours, the same every time it is made.

#include <gtest/gtest.h>

#include "engine/color_table.h"
#include "fire/fire_icon.h"

namespace {

TEST(FireIcon, IsTheSameEveryTimeItIsMade) {
  const fire::FireIconImage first = fire::MakeFireIcon();
  const fire::FireIconImage second = fire::MakeFireIcon();
  EXPECT_EQ(first.indices, second.indices);
  EXPECT_EQ(first.transparent, second.transparent);
  EXPECT_EQ(first.palette, second.palette);
}

TEST(FireIcon, PaletteIsTheFlameColourRamp) {
  const fire::FireIconImage icon = fire::MakeFireIcon();
  for (int i = 0; i < 256; ++i) {
    const auto value = static_cast<std::uint32_t>(engine::FlameColourValue(i));
    const std::uint32_t rgb = (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
    EXPECT_EQ(icon.palette[static_cast<std::size_t>(i)], rgb) << i;
  }
}

TEST(FireIcon, IsAFlameOnATransparentGround) {
  const fire::FireIconImage icon = fire::MakeFireIcon();
  const auto at = [](int x, int y) { return static_cast<std::size_t>(y * fire::kIconSize + x); };
  // Corners and the top row are ground; the middle of the base is flame.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}, std::pair{16, 0}}) {
    EXPECT_EQ(icon.transparent[at(x, y)], 1) << x << ", " << y;
  }
  EXPECT_EQ(icon.transparent[at(16, 28)], 0);
  int opaque = 0;
  for (std::size_t i = 0; i < icon.indices.size(); ++i) {
    if (icon.transparent[i] != 0) {
      EXPECT_EQ(icon.indices[i], 0) << "ground pixel " << i;
    } else {
      ++opaque;
      // Flame colours: from dark red up to white, never black or blue.
      EXPECT_GE(icon.indices[i], 20) << "pixel " << i;
    }
  }
  EXPECT_GT(opaque, 32 * 32 / 4);
  EXPECT_LT(opaque, 32 * 32 * 3 / 4);
}

TEST(FireIcon, WindowIconHasTheSamePixels) {
  const fire::FireIconImage icon = fire::MakeFireIcon();
  const platform::FormIcon& window = fire::FireFormIcon();
  ASSERT_EQ(window.width, 32);
  ASSERT_EQ(window.height, 32);
  ASSERT_NE(window.argb, nullptr);
  for (std::size_t i = 0; i < icon.indices.size(); ++i) {
    const std::uint32_t expected = icon.transparent[i] != 0 ? 0u : 0xFF000000u | icon.palette[icon.indices[i]];
    EXPECT_EQ(window.argb[i], expected) << i;
  }
}

}  // namespace
