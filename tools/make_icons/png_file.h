#pragma once

#include <cstdint>
#include <vector>

#include "tools/make_icons/ico_file.h"

namespace make_icons {

// An icon image as 8-bit RGBA pixels (rows top first, bytes R, G, B, A),
// each pixel repeated `scale` x `scale` times; the transparent pixels have
// alpha 0, the others alpha 255. The image must pass CheckImage, scale >= 1.
std::vector<std::uint8_t> IconRgba(const IconImage& image, int scale);

// The bytes of a PNG file (8-bit RGBA, no interlace) of width x height
// pixels given as IconRgba gives them. The image data is stored in
// uncompressed deflate blocks: icons are small, and no library is needed.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace make_icons
