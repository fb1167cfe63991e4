/*
 * Measures the rate at which frames are drawn and paints it into a pixel array. Count is fed one
 * tick per frame and closes a measurement at the first frame a second or more after the last; Text
 * formats the latest result, which stays unchanged between measurements. DrawFrameRate keeps no
 * state: it clears the box, then paints each letter from a bit pattern, using the same size
 * functions that callers can use to find the rows it touches.
 */
#include "saver/frame_rate_overlay.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace saver {

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kScale = 2;
constexpr int kAdvance = (kGlyphWidth + 1) * kScale;  // a column of space between letters
constexpr int kMargin = 4;                              // box edge to text, each side
constexpr std::int32_t kWhite = 0x00FFFFFF;           // DIB encoding: blue, green, red, 0
constexpr std::int32_t kBlack = 0;

// Rows top to bottom; bit 4 is the leftmost column.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

Glyph GlyphFor(char c) {
  switch (c) {
    case '0': return {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E};
    case '1': return {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E};
    case '2': return {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F};
    case '3': return {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E};
    case '4': return {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02};
    case '5': return {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E};
    case '6': return {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E};
    case '7': return {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08};
    case '8': return {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E};
    case '9': return {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C};
    case '.': return {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C};
    case ':': return {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00};
    case 'F': return {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10};
    case 'P': return {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10};
    case 'S': return {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};
    // All rows zero: nothing is painted, but the character still takes its full advance.
    default: return {};
  }
}

}  // namespace

void FrameRateOverlay::Count(std::uint32_t tick) {
  // The first frame only marks the start, so frames_ counts the intervals between frames: 41 calls
  // 25 ms apart give 40 frames in 1000 ms.
  if (!started_) {
    started_ = true;
    since_ = tick;
    return;
  }
  ++frames_;
  // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFF00 to 0x000002E8 is 1000.
  const std::uint32_t elapsed = tick - since_;
  if (elapsed >= 1000) {
    // Tenths, rounded half up.
    const std::uint64_t twentieths = std::uint64_t{frames_} * 20000 / elapsed;
    // 33 frames in 1001 ms give 659 twentieths, then 330 tenths, shown as 33.0.
    tenths_ = static_cast<std::uint32_t>((twentieths + 1) / 2);
    measured_ = true;
    since_ = tick;
    frames_ = 0;
  }
}

std::string FrameRateOverlay::Text() const {
  if (!measured_) return "FPS:";
  return "FPS: " + std::to_string(tenths_ / 10) + "." + std::to_string(tenths_ % 10);
}

int FrameRateBoxWidth(const std::string& text) {
  // The last letter needs no space after it, hence the subtraction: nine characters take 8 + 108 -
  // 2 = 114 pixels.
  return 2 * kMargin + static_cast<int>(text.size()) * kAdvance - kScale;
}

int FrameRateBoxHeight() { return 2 * kMargin + kGlyphHeight * kScale; }

void DrawFrameRate(std::int32_t* pixels, int width, int height, const std::string& text) {
  const int boxWidth = std::min(FrameRateBoxWidth(text), width);
  const int boxHeight = std::min(FrameRateBoxHeight(), height);
  const int top = height - FrameRateBoxHeight();  // may be above the picture: clipped
  const auto at = [&](int x, int y) -> std::int32_t& {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  };
  for (int y = height - boxHeight; y < height; ++y) {
    std::fill_n(&at(0, y), boxWidth, kBlack);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph glyph = GlyphFor(text[i]);
    const int left = kMargin + static_cast<int>(i) * kAdvance;
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        // Column 0 tests bit 4, so 0x04 lights only column 2.
        if ((glyph[static_cast<std::size_t>(row)] & (0x10 >> column)) == 0) continue;
        for (int dy = 0; dy < kScale; ++dy) {
          for (int dx = 0; dx < kScale; ++dx) {
            const int x = left + column * kScale + dx;
            const int y = top + kMargin + row * kScale + dy;
            // Without the x limit, a pixel beyond the right edge would land in the next row.
            if (x >= 0 && x < boxWidth && y >= 0 && y < height) at(x, y) = kWhite;
          }
        }
      }
    }
  }
}

}  // namespace saver
