#include "platform/wayland/buffer_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::wayland {

BufferRows::BufferRows(int height) : height_(std::max(height, 0)) {}

std::size_t BufferRows::Add() {
  Rows rows;
  rows.behind.assign(static_cast<std::size_t>(height_), 1);
  rows.end = height_;
  buffers_.push_back(std::move(rows));
  return buffers_.size() - 1;
}

void BufferRows::Changed(int top, int bottom) {
  top = std::clamp(top, 0, height_);
  bottom = std::clamp(bottom, top, height_);
  if (top == bottom) return;
  for (Rows& rows : buffers_) {
    std::fill(rows.behind.begin() + top, rows.behind.begin() + bottom, std::uint8_t{1});
    const bool none = rows.first == rows.end;
    rows.first = none ? top : std::min(rows.first, top);
    rows.end = none ? bottom : std::max(rows.end, bottom);
  }
}

void BufferRows::CatchUp(std::size_t number, std::uint32_t* buffer, const std::uint32_t* picture, int width) {
  Rows& rows = buffers_.at(number);
  const std::size_t words = static_cast<std::size_t>(std::max(width, 0));
  for (int row = rows.first; row < rows.end; ++row) {
    std::uint8_t& behind = rows.behind[static_cast<std::size_t>(row)];
    if (behind == 0) continue;
    behind = 0;
    const std::uint32_t* from = picture + static_cast<std::size_t>(row) * words;
    // Zeros over zeros would only bring the buffer's pages into memory.
    if (rows.zeros && std::all_of(from, from + words, [](std::uint32_t pixel) { return pixel == 0; })) continue;
    std::memcpy(buffer + static_cast<std::size_t>(row) * words, from, words * sizeof *from);
  }
  rows.first = rows.end = 0;
  rows.zeros = false;
}

}  // namespace platform::wayland
