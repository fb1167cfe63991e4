#pragma once

// Which frame of the fire a terminal shows: the program seeded its source
// with the seconds since local midnight at load, so the test tries the
// seconds around the start and the frames the time since allows, stepping
// the engine as the programs do, and then checks the cells against
// fire-render's frame for that seed, frame and size.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/pty_terminal.h"

namespace terminal_test {

enum class Variant { Fire, Emberlux };

// The terminal's cells from `firstRow` on, as the pixels they show.
struct ShownCells {
  int columns = 0;
  int rows = 0;
  std::vector<CellColours> cells;  // row by row

  static ShownCells Read(const PtyTerminal& terminal, int firstRow);
  const CellColours& At(int column, int row) const {
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)];
  }
};

// How the terminal must show pixels: their own colour, or the palette
// entry the program chooses.
enum class Colours { Exact, Palette };

// Empty when the cells show `pixels` (width x height, 0x00RRGGBB, at the
// top left; cells beyond them black), else where they first differ.
std::string Difference(const ShownCells& shown, const std::vector<std::uint32_t>& pixels, int width, int height,
                       Colours colours);

struct Match {
  std::uint32_t seed = 0;
  int frame = 0;
};

// The seed of `seeds` and frame 1 ... mostFrames whose picture the cells show.
std::optional<Match> FindFrame(const ShownCells& shown, Variant variant, int width, int height,
                               const std::vector<std::uint32_t>& seeds, int mostFrames, Colours colours);

// fire-render's frame: its --raw-pixels for the variant, size, seed and
// frame count, as 0x00RRGGBB words.
std::vector<std::uint32_t> FireRenderFrame(Variant variant, int width, int height, std::uint32_t seed, int frames);

// The seconds since local midnight now, and the seeds from `before` to `after`.
std::uint32_t SecondsNow();
std::vector<std::uint32_t> SeedsBetween(std::uint32_t before, std::uint32_t after);

}  // namespace terminal_test
