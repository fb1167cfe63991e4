#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace fire_render {

// Writes the W x H surface words (row by row) as an 8-bit RGB PNG. Throws
// RenderError if libpng or the file fails.
void WritePng(std::FILE* file, int width, int height, std::span<const std::int32_t> surface);

}  // namespace fire_render
