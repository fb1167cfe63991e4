#pragma once

// Icon groups (RT_GROUP_ICON) and the images (RT_ICON) they list.

#include <cstdint>
#include <vector>

namespace windows_test {

struct IconGroupEntry {
  int width = 0;   // 0 in the file means 256
  int height = 0;
  int colourCount = 0;  // 0 for 256 colours or more
  int bitCount = 0;
  std::uint16_t iconId = 0;  // the RT_ICON resource holding the image
};

// The entries of a GRPICONDIR; throws std::runtime_error when malformed.
std::vector<IconGroupEntry> ParseIconGroup(const std::vector<std::uint8_t>& data);

// The BITMAPINFOHEADER of an RT_ICON image: width, height of the colour
// bitmap alone, and bits per pixel.
struct IconBitmapHeader {
  int width = 0;
  int height = 0;
  int bitCount = 0;
};
IconBitmapHeader ParseIconBitmapHeader(const std::vector<std::uint8_t>& data);

}  // namespace windows_test
