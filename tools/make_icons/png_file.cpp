/*
 * Turns a palette icon into a PNG in memory: IconRgba enlarges the picture to plain RGBA pixels,
 * then EncodePng gives libpng the rows and collects the compressed bytes through AppendBytes. Both
 * steps rely on the same layout, four bytes a pixel with no padding between rows.
 */
#include "tools/make_icons/png_file.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstddef>

namespace make_icons {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would use its own, which takes the io pointer for a FILE*;
// here it is a vector.
void NoFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> IconRgba(const IconImage& image, int side) {
  const auto width = static_cast<std::size_t>(image.width);
  const auto size = static_cast<std::size_t>(side);
  const std::size_t scale = size / width;
  // For side 80 and width 32 the scale is 2 and the margin (80 - 64) / 2 = 8. An odd remainder
  // would leave the extra pixel at the right and bottom.
  const std::size_t margin = (size - width * scale) / 2;
  std::vector<std::uint8_t> rgba(size * size * 4, 0);
  for (std::size_t y = 0; y < width * scale; ++y) {
    for (std::size_t x = 0; x < width * scale; ++x) {
      // With scale 2 and width 32, x = 7 and y = 5 read source pixel 2 * 32 + 3 = 67.
      const std::size_t at = y / scale * width + x / scale;
      if (image.transparent[at] != 0) continue;
      const std::uint32_t rgb = image.palette[image.indices[at]];
      std::uint8_t* pixel = &rgba[((y + margin) * size + x + margin) * 4];
      pixel[0] = static_cast<std::uint8_t>((rgb >> 16) & 0xFFu);
      pixel[1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFFu);
      pixel[2] = static_cast<std::uint8_t>(rgb & 0xFFu);
      pixel[3] = 255;
    }
  }
  return rgba;
}

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
  // The pointers lead into rgba itself, which must hold width * height * 4 bytes.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = rgba.data() + y * rowBytes;
  // libpng reports errors by longjmp; nothing with a destructor is created
  // between here and the calls that can fail.
  if (setjmp(png_jmpbuf(png)) != 0) {
    // Bytes already in out are dropped, so a failure gives an empty result and not a truncated
    // PNG.
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, Z_BEST_COMPRESSION);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace make_icons
