#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace fire_render {

// Writes the words as 32-bit little-endian values, in order. Throws
// RenderError when the file does not take them.
void WriteInt32LittleEndian(std::FILE* file, std::span<const std::int32_t> words);

}  // namespace fire_render
