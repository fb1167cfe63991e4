#include "tools/make_icons/png_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace make_icons {

namespace {

void PutU32Big(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFu));
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : bytes) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

// Length, type, data and the CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
  PutU32Big(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeStart = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutU32Big(out, Crc32(out.data() + typeStart, out.size() - typeStart));
}

// A zlib stream holding `raw` in stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
  constexpr std::size_t kMaxBlock = 65535;
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kMaxBlock, raw.size() - offset);
    const bool last = offset + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length & 0xFFu));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((~length >> 8) & 0xFFu));
    const auto from = raw.begin() + static_cast<std::ptrdiff_t>(offset);
    out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(length));
    offset += length;
  } while (offset < raw.size());
  PutU32Big(out, Adler32(raw));
  return out;
}

}  // namespace

std::vector<std::uint8_t> IconRgba(const IconImage& image, int scale) {
  const auto width = static_cast<std::size_t>(image.width);
  const auto side = static_cast<std::size_t>(scale);
  std::vector<std::uint8_t> rgba;
  rgba.reserve(width * side * static_cast<std::size_t>(image.height) * side * 4);
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height) * side; ++y) {
    for (std::size_t x = 0; x < width * side; ++x) {
      const std::size_t at = y / side * width + x / side;
      const std::uint32_t rgb = image.palette[image.indices[at]];
      const bool clear = image.transparent[at] != 0;
      rgba.push_back(clear ? 0 : static_cast<std::uint8_t>((rgb >> 16) & 0xFFu));
      rgba.push_back(clear ? 0 : static_cast<std::uint8_t>((rgb >> 8) & 0xFFu));
      rgba.push_back(clear ? 0 : static_cast<std::uint8_t>(rgb & 0xFFu));
      rgba.push_back(clear ? 0 : 255);
    }
  }
  return rgba;
}

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  // Every row starts with its filter type, 0 (none).
  std::vector<std::uint8_t> raw;
  raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    raw.push_back(0);
    const auto row = rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
  }

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutU32Big(header, static_cast<std::uint32_t>(width));
  PutU32Big(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", StoredZlib(raw));
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace make_icons
