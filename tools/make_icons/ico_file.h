#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace make_icons {

// One image of an icon: palette indices with a transparency mask, as an .ico
// file stores it (a palette bitmap followed by a 1-bit AND mask).
struct IconImage {
  int width = 0;
  int height = 0;
  int bitCount = 0;                     // 1, 4 or 8 bits per pixel
  std::vector<std::uint32_t> palette;   // 0x00RRGGBB, at most 2^bitCount entries
  std::vector<std::uint8_t> indices;    // width * height, top row first
  std::vector<std::uint8_t> transparent;  // width * height, 1 where the background shows
};

// What is wrong with an image, or an empty string if it can be stored.
std::string CheckImage(const IconImage& image);

// The bytes of an .ico file holding the images in the given order. Every
// image must pass CheckImage.
std::vector<std::uint8_t> EncodeIco(const std::vector<IconImage>& images);

}  // namespace make_icons
