#pragma once

// The painter's tests' screen: libvterm fed with the painter's bytes, read
// back as the two pixels each cell shows; the frames they paint; and a plain
// full repaint (every cell, both colours, row by row), the reference a
// painter's screen is compared with.

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/cell_painter.h"
#include "platform/terminal/palette.h"

namespace painter_test {

using platform::terminal::ColourMode;
using platform::terminal::Picture;

// A libvterm screen fed with the painter's bytes.
class Emulator {
 public:
  Emulator(int columns, int rows) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;
  ~Emulator() { vterm_free(vt_); }
  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // The two colours a cell shows, top and bottom (an index for palette colours).
  std::pair<std::uint32_t, std::uint32_t> Pixels(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    const auto value = [](const VTermColor& c) -> std::uint32_t {
      if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
      return static_cast<std::uint32_t>(c.rgb.red) << 16 | static_cast<std::uint32_t>(c.rgb.green) << 8 | c.rgb.blue;
    };
    switch (cell.chars[0]) {
      case 0x2580: return {value(cell.fg), value(cell.bg)};
      case 0x2584: return {value(cell.bg), value(cell.fg)};
      case 0x2588: return {value(cell.fg), value(cell.fg)};
      default: return {value(cell.bg), value(cell.bg)};
    }
  }
  std::string Text(int row, int columns) const {
    std::string text(static_cast<std::size_t>(columns) * 4, '\0');
    text.resize(vterm_screen_get_text(screen_, text.data(), text.size(), VTermRect{row, row + 1, 0, columns}));
    return text;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

struct Frame {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
  Picture View() const {
    return {reinterpret_cast<const std::byte*>(pixels.data()), static_cast<std::ptrdiff_t>(width) * 4, width, height};
  }
  std::uint32_t At(int x, int y) const {
    return x < width && y < height ? pixels[static_cast<std::size_t>(y * width + x)] : kBackground;
  }
  static constexpr std::uint32_t kBackground = 0x123456;
};

// How many colours (SGR 38;2 or 48;2) a paint sends.
inline std::size_t TrueColoursSent(const std::string& out) {
  std::size_t colours = 0;
  for (std::size_t at = out.find("8;2;"); at != std::string::npos; at = out.find("8;2;", at + 1)) ++colours;
  return colours;
}

inline Frame RandomFrame(int width, int height, std::mt19937& random, int colours) {
  Frame frame{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
  // Few colours, so that runs of one colour (and equal halves) occur.
  for (auto& pixel : frame.pixels) pixel = (random() % static_cast<unsigned>(colours)) * 0x0F1F3Fu & 0xFFFFFF;
  return frame;
}

inline std::uint32_t Shown(std::uint32_t pixel, ColourMode mode) {
  return mode == ColourMode::TrueColour ? pixel : static_cast<std::uint32_t>(platform::terminal::NearestPaletteIndex(pixel));
}

// Every cell below the bar shows the frame's two pixels (the background
// beyond the frame).
inline testing::AssertionResult ShowsFrame(const Emulator& emulator, const Frame& frame, int columns, int rows, int firstRow,
                                    ColourMode mode) {
  for (int row = firstRow; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int y = 2 * (row - firstRow);
      const auto [top, bottom] = emulator.Pixels(column, row);
      if (top != Shown(frame.At(column, y), mode) || bottom != Shown(frame.At(column, y + 1), mode)) {
        return testing::AssertionFailure() << "cell (" << column << ", " << row << ") shows " << std::hex << top << "/"
                                           << bottom << ", the frame " << frame.At(column, y) << "/"
                                           << frame.At(column, y + 1);
      }
    }
  }
  return testing::AssertionSuccess();
}

// The frame sent plainly: the screen cleared, then every cell below the bar
// from its row's first column, each with both of its colours and "▀".
inline std::string PlainRepaint(const Frame& frame, int columns, int rows, int firstRow, ColourMode mode) {
  std::string out = "\x1b[0m\x1b[2J";
  const auto colour = [&](bool foreground, std::uint32_t pixel) {
    const std::uint32_t shown = Shown(pixel, mode);
    std::string text = foreground ? "38;" : "48;";
    if (mode == ColourMode::Palette256) return text + "5;" + std::to_string(shown);
    return text + "2;" + std::to_string(shown >> 16 & 0xFF) + ";" + std::to_string(shown >> 8 & 0xFF) + ";" +
           std::to_string(shown & 0xFF);
  };
  for (int row = firstRow; row < rows; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + ";1H";
    for (int column = 0; column < columns; ++column) {
      const int y = 2 * (row - firstRow);
      out += "\x1b[" + colour(true, frame.At(column, y)) + ";" + colour(false, frame.At(column, y + 1)) + "m\xE2\x96\x80";
    }
  }
  return out;
}

// Every cell below the bar shows the same two pixels on both screens.
inline testing::AssertionResult SameCells(const Emulator& painted, const Emulator& reference, int columns, int rows,
                                          int firstRow) {
  for (int row = firstRow; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const auto shown = painted.Pixels(column, row);
      const auto wanted = reference.Pixels(column, row);
      if (shown != wanted) {
        return testing::AssertionFailure() << "cell (" << column << ", " << row << ") shows " << std::hex << shown.first
                                           << "/" << shown.second << ", the plain repaint " << wanted.first << "/"
                                           << wanted.second;
      }
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace painter_test
