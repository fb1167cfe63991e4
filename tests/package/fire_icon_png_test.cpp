// The icon theme's PNGs of Fire, as the build made them for installing:
// decoded with libpng, each is Fire's window icon (the image of Fire.ico),
// every pixel repeated as often as fits, centred, transparent outside the
// flame; and each is compressed.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/make_icons/fire_window_icon.h"

namespace {

class FireIconPng : public testing::TestWithParam<int> {};

TEST_P(FireIconPng, IsTheWindowIconScaledUp) {
  const int size = GetParam();
  const std::filesystem::path path = std::filesystem::path(FIRE_ICON_PNG_DIR) /
                                     (std::to_string(size) + "x" + std::to_string(size)) / "apps" / "Fire.png";
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0) << path << ": " << png.message;
  EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA)) << "stored as 8-bit RGBA";
  ASSERT_EQ(png.width, static_cast<png_uint_32>(size));
  ASSERT_EQ(png.height, static_cast<png_uint_32>(size));
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
  ASSERT_NE(png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr), 0) << png.message;

  const make_icons::IconImage icon = make_icons::FireWindowIcon();
  const int scale = size / icon.width;
  const int margin = (size - icon.width * scale) / 2;
  int wrong = 0, opaque = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int iconX = x - margin, iconY = y - margin;
      const bool inside = iconX >= 0 && iconY >= 0 && iconX < icon.width * scale && iconY < icon.width * scale;
      const auto at = inside ? static_cast<std::size_t>(iconY / scale * icon.width + iconX / scale) : 0;
      const std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                         static_cast<std::size_t>(x)) * 4];
      const std::uint32_t rgb = icon.palette[icon.indices[at]];
      const bool clear = !inside || icon.transparent[at] != 0;
      const bool same = clear ? pixel[3] == 0
                              : pixel[3] == 255 && pixel[0] == ((rgb >> 16) & 0xFFu) &&
                                    pixel[1] == ((rgb >> 8) & 0xFFu) && pixel[2] == (rgb & 0xFFu);
      if (!same && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs from the icon";
      if (!clear) ++opaque;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(opaque, size * size / 8) << "the flame is drawn";
  EXPECT_LT(opaque, size * size) << "the background is transparent";
  // Compressed for real: a stored (uncompressed) deflate stream would take
  // more than the 4 bytes of every pixel; these flames take well under 2.
  EXPECT_LT(std::filesystem::file_size(path), static_cast<std::uintmax_t>(2 * size * size))
      << "not compressed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FireIconPng, testing::Values(32, 48, 64, 128));

}  // namespace
