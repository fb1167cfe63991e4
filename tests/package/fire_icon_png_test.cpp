// The icon theme's PNGs of Fire, as the build made them for installing:
// decoded with libpng, each is Fire's flame drawn for its own size (the
// 32-pixel one is the window's icon itself), filling its square rather than
// padded with empty space or enlarged from a smaller picture; each is
// compressed.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fire/fire_icon.h"

namespace {

std::vector<std::uint8_t> ReadRgba(const std::filesystem::path& path, int size) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    ADD_FAILURE() << path << ": " << png.message;
    return {};
  }
  EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA)) << "stored as 8-bit RGBA";
  if (png.width != static_cast<png_uint_32>(size) || png.height != static_cast<png_uint_32>(size)) {
    ADD_FAILURE() << path << " is " << png.width << " x " << png.height;
    png_image_free(&png);
    return {};
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << png.message;
    return {};
  }
  return rgba;
}

class FireIconPng : public testing::TestWithParam<int> {};

TEST_P(FireIconPng, IsTheFlameDrawnForItsSize) {
  const int size = GetParam();
  const std::filesystem::path path = std::filesystem::path(FIRE_ICON_PNG_DIR) /
                                     (std::to_string(size) + "x" + std::to_string(size)) / "apps" / "Fire.png";
  const std::vector<std::uint8_t> rgba = ReadRgba(path, size);
  ASSERT_FALSE(rgba.empty());

  const fire::FireIconPicture flame = fire::DrawFireIcon(size);
  ASSERT_EQ(flame.size, size);
  int wrong = 0, opaque = 0;
  int left = size, right = -1, top = size, bottom = -1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x);
      const std::uint8_t* pixel = &rgba[at * 4];
      const std::uint32_t rgb = flame.palette[flame.indices[at]];
      const bool clear = flame.transparent[at] != 0;
      const bool same = clear ? pixel[3] == 0
                              : pixel[3] == 255 && pixel[0] == ((rgb >> 16) & 0xFFu) &&
                                    pixel[1] == ((rgb >> 8) & 0xFFu) && pixel[2] == (rgb & 0xFFu);
      if (!same && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs from the flame";
      if (pixel[3] != 0) {
        ++opaque;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(opaque, size * size / 4) << "the flame is drawn";
  EXPECT_LT(opaque, size * size * 3 / 4) << "the ground is transparent";
  // The flame fills its square: its base is the bottom row and it spans at
  // least four fifths of the width and the height (a picture centred in
  // empty space, like 32 pixels on a 48-pixel square, spans two thirds).
  EXPECT_EQ(bottom, size - 1);
  EXPECT_GE((right - left + 1) * 5, size * 4) << "columns " << left << " to " << right;
  EXPECT_GE((bottom - top + 1) * 5, size * 4) << "rows " << top << " to " << bottom;
  // Drawn for its size, not a smaller picture enlarged: at 64 pixels and
  // more, some 2 x 2 block of flame holds two colours.
  if (size >= 64) {
    bool detail = false;
    for (int y = 0; y + 1 < size && !detail; y += 2) {
      for (int x = 0; x + 1 < size && !detail; x += 2) {
        const auto word = [&](int px, int py) {
          const std::uint8_t* p = &rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                                         static_cast<std::size_t>(px)) * 4];
          return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                 static_cast<std::uint32_t>(p[2]) << 8 | p[3];
        };
        const std::uint32_t first = word(x, y);
        detail = (first & 0xFFu) != 0 && (word(x + 1, y) != first || word(x, y + 1) != first || word(x + 1, y + 1) != first);
      }
    }
    EXPECT_TRUE(detail) << "every 2 x 2 block is one colour: an enlarged picture";
  }
  // Compressed for real: a stored (uncompressed) deflate stream would take
  // more than the 4 bytes of every pixel; these flames take well under 2.
  EXPECT_LT(std::filesystem::file_size(path), static_cast<std::uintmax_t>(2 * size * size)) << "not compressed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FireIconPng, testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

// The 32-pixel icon of the theme is the window's own icon, pixel for pixel.
TEST(FireIconPng, ThirtyTwoPixelsIsTheWindowIcon) {
  const std::vector<std::uint8_t> rgba =
      ReadRgba(std::filesystem::path(FIRE_ICON_PNG_DIR) / "32x32" / "apps" / "Fire.png", fire::kIconSize);
  ASSERT_FALSE(rgba.empty());
  const platform::FormIcon& window = fire::FireFormIcon();
  for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
    const std::uint32_t argb = static_cast<std::uint32_t>(rgba[i * 4 + 3]) << 24 |
                               static_cast<std::uint32_t>(rgba[i * 4]) << 16 |
                               static_cast<std::uint32_t>(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    ASSERT_EQ(argb, window.argb[i]) << "pixel " << i;
  }
}

}  // namespace
