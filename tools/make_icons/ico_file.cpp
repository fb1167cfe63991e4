#include "tools/make_icons/ico_file.h"

#include <cstddef>

namespace make_icons {

namespace {

void PutU8(std::vector<std::uint8_t>& out, unsigned value) { out.push_back(static_cast<std::uint8_t>(value & 0xFFu)); }

void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
  PutU8(out, value);
  PutU8(out, value >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFFu);
  PutU16(out, value >> 16);
}

// Bitmap rows are padded to a multiple of four bytes.
std::size_t RowBytes(int width, int bitCount) {
  const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount);
  return (bits + 31) / 32 * 4;
}

std::size_t PaletteEntries(const IconImage& image) { return std::size_t{1} << image.bitCount; }

std::size_t ImageBytes(const IconImage& image) {
  const auto rows = static_cast<std::size_t>(image.height);
  return 40 + 4 * PaletteEntries(image) + rows * RowBytes(image.width, image.bitCount) +
         rows * RowBytes(image.width, 1);
}

// Packs one row of values of `bitCount` bits, the leftmost pixel in the
// highest bits of the first byte.
void PutPackedRow(std::vector<std::uint8_t>& out, const std::uint8_t* values, int width, int bitCount) {
  const std::size_t start = out.size();
  out.resize(start + RowBytes(width, bitCount), 0);
  for (int x = 0; x < width; ++x) {
    const auto bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bitCount);
    const auto shift = static_cast<unsigned>(8 - bitCount) - static_cast<unsigned>(bit % 8);
    out[start + bit / 8] = static_cast<std::uint8_t>(out[start + bit / 8] | (values[x] << shift));
  }
}

void PutImage(std::vector<std::uint8_t>& out, const IconImage& image) {
  // BITMAPINFOHEADER: the height counts the colour bitmap and the mask.
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(image.width));
  PutU32(out, static_cast<std::uint32_t>(2 * image.height));
  PutU16(out, 1);
  PutU16(out, static_cast<unsigned>(image.bitCount));
  PutU32(out, 0);  // BI_RGB
  PutU32(out, static_cast<std::uint32_t>(ImageBytes(image) - 40 - 4 * PaletteEntries(image)));
  for (int i = 0; i < 4; ++i) PutU32(out, 0);  // resolution and colour counts

  for (std::size_t i = 0; i < PaletteEntries(image); ++i) {
    const std::uint32_t rgb = i < image.palette.size() ? image.palette[i] : 0;
    PutU8(out, rgb);        // blue
    PutU8(out, rgb >> 8);   // green
    PutU8(out, rgb >> 16);  // red
    PutU8(out, 0);
  }

  // Both bitmaps run bottom row first. A transparent pixel has colour index 0
  // under a set mask bit, so it leaves the background as it is.
  const auto width = static_cast<std::size_t>(image.width);
  std::vector<std::uint8_t> row(width);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t first = static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      row[x] = image.transparent[first + x] != 0 ? 0 : image.indices[first + x];
    }
    PutPackedRow(out, row.data(), image.width, image.bitCount);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t first = static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) row[x] = image.transparent[first + x] != 0 ? 1 : 0;
    PutPackedRow(out, row.data(), image.width, 1);
  }
}

}  // namespace

std::string CheckImage(const IconImage& image) {
  if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256) {
    return "image size must be 1 to 256 pixels each way";
  }
  if (image.bitCount != 1 && image.bitCount != 4 && image.bitCount != 8) return "bits per pixel must be 1, 4 or 8";
  const std::size_t entries = PaletteEntries(image);
  if (image.palette.empty() || image.palette.size() > entries) return "palette size does not fit the bit depth";
  const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (image.indices.size() != pixels || image.transparent.size() != pixels) return "pixel count does not match the size";
  for (const std::uint8_t index : image.indices) {
    if (index >= image.palette.size()) return "a pixel's colour index is outside the palette";
  }
  return {};
}

std::vector<std::uint8_t> EncodeIco(const std::vector<IconImage>& images) {
  std::vector<std::uint8_t> out;
  // ICONDIR, then one 16-byte entry per image, then the images.
  PutU16(out, 0);
  PutU16(out, 1);
  PutU16(out, static_cast<unsigned>(images.size()));
  std::size_t offset = 6 + 16 * images.size();
  for (const IconImage& image : images) {
    PutU8(out, static_cast<unsigned>(image.width) & 0xFFu);  // 256 is stored as 0
    PutU8(out, static_cast<unsigned>(image.height) & 0xFFu);
    PutU8(out, image.bitCount < 8 ? 1u << image.bitCount : 0u);  // colour count, 0 for 256
    PutU8(out, 0);
    PutU16(out, 1);  // planes
    PutU16(out, static_cast<unsigned>(image.bitCount));
    PutU32(out, static_cast<std::uint32_t>(ImageBytes(image)));
    PutU32(out, static_cast<std::uint32_t>(offset));
    offset += ImageBytes(image);
  }
  for (const IconImage& image : images) PutImage(out, image);
  return out;
}

}  // namespace make_icons
