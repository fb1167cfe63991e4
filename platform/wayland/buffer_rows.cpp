/*
 * Keeps a flag per row for every buffer: Add and Changed set flags, and CatchUp copies the flagged
 * rows of one buffer and clears them.
 */
#include "platform/wayland/buffer_rows.h"

#include <algorithm>
#include <cstring>

namespace platform::wayland {

BufferRows::BufferRows(int height) : height_(std::max(height, 0)) {}

std::size_t BufferRows::Add() {
  buffers_.push_back(Rows{std::vector<std::uint8_t>(static_cast<std::size_t>(height_), 1)});
  return buffers_.size() - 1;
}

void BufferRows::Changed(int top, int bottom) {
  top = std::clamp(top, 0, height_);
  // Clamping to the already clamped top makes a reversed band empty: 10 to 4 becomes 10 to 10.
  bottom = std::clamp(bottom, top, height_);
  for (Rows& rows : buffers_) std::fill(rows.behind.begin() + top, rows.behind.begin() + bottom, std::uint8_t{1});
}

void BufferRows::CatchUp(std::size_t number, std::uint32_t* buffer, const std::uint32_t* picture, int width) {
  Rows& rows = buffers_.at(number);
  const std::size_t words = static_cast<std::size_t>(std::max(width, 0));
  for (std::size_t row = 0; row < rows.behind.size(); ++row) {
    if (rows.behind[row] == 0) continue;
    rows.behind[row] = 0;
    const std::uint32_t* from = picture + row * words;
    // Zeros over zeros would only bring the buffer's pages into memory.
    if (rows.zeros && std::all_of(from, from + words, [](std::uint32_t pixel) { return pixel == 0; })) continue;
    std::memcpy(buffer + row * words, from, words * sizeof *from);
  }
  // From now on the buffer may hold pixels, so a row that has turned to zeros must be copied over
  // them.
  rows.zeros = false;
}

}  // namespace platform::wayland
