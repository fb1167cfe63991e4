#pragma once

#include <cstdint>
#include <vector>

#include "tools/make_icons/ico_file.h"

namespace make_icons {

// An icon image as side x side 8-bit RGBA pixels (rows top first, bytes R,
// G, B, A): each pixel repeated as often as fits whole (side / width times
// each way) and centred, with a transparent border around it where side is
// not a multiple of the image's width (48 for a 32-pixel image: the image
// with 8 pixels all round). Transparent pixels are 0, 0, 0, 0, the others
// have alpha 255. The image must pass CheckImage and be square;
// side >= width, and side - width * (side / width) even.
std::vector<std::uint8_t> IconRgba(const IconImage& image, int side);

// The bytes of a PNG file (8-bit RGBA, no interlace) of width x height
// pixels given as IconRgba gives them, written by libpng at its highest
// compression. Empty if libpng fails.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace make_icons
