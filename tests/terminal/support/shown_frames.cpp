/*
 * Checks that the cells on a terminal show a frame of the fire, and finds which one. Shows
 * compares two pixel rows per cell row with a frame's pixels, either as exact colours or as
 * palette indices. FindFrame replays the engine's reference code from each candidate seed until a
 * frame matches, with SeedsBetween supplying seeds from a span of clock seconds. FireRenderFrame
 * gets a frame from the separate renderer program instead, in the same pixel layout.
 */
#include "support/shown_frames.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/pixel_surface.h"
#include "engine/random_source.h"
#include "fire/dib_colour.h"
#include "platform/terminal/palette.h"

namespace terminal_test {

namespace {

// The top byte is dropped before comparing, so 0xFF102030 and 0x00102030 count as the same colour.
std::uint32_t Expected(std::uint32_t pixel, Colours colours) {
  pixel &= 0x00FFFFFFu;
  return colours == Colours::Exact ? pixel : static_cast<std::uint32_t>(platform::terminal::NearestPaletteIndex(pixel));
}

// Cell row r covers pixel rows 2r and 2r + 1. Positions outside the frame must show black: with a
// height of 47, the lower half of row 23 is pixel row 47 and is expected as 0. Frame pixels beyond
// the shown cells are not compared.
bool Shows(const ShownCells& shown, const std::vector<std::uint32_t>& pixels, int width, int height, Colours colours,
           std::string* where) {
  for (int row = 0; row < shown.rows; ++row) {
    for (int column = 0; column < shown.columns; ++column) {
      const auto pixel = [&](int y) {
        return column < width && y < height
                   ? pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)]
                   : 0u;
      };
      const CellColours& cell = shown.At(column, row);
      const std::uint32_t top = Expected(pixel(2 * row), colours);
      const std::uint32_t bottom = Expected(pixel(2 * row + 1), colours);
      // The kind of colour must agree too, or a palette index could pass for an equal RGB number.
      if (cell.top != top || cell.bottom != bottom || cell.indexed != (colours == Colours::Palette)) {
        if (where != nullptr) {
          std::ostringstream text;
          text << std::hex << "cell (" << std::dec << column << ", " << row << ") shows " << std::hex << cell.top
               << "/" << cell.bottom << (cell.indexed ? " (indexed)" : "") << ", the frame " << top << "/" << bottom;
          *where = text.str();
        }
        return false;
      }
    }
  }
  return true;
}

// `surface` points into `pixels`, so `pixels` must be declared first and never resized, and a copy
// would still draw into the original's buffer.
struct Sequence {
  using Field = std::variant<engine::FireHeatField, engine::EmberluxHeatField>;
  Sequence(Variant variant, int width, int height, std::uint32_t seed)
      : random(seed),
        field(variant == Variant::Fire ? Field(engine::MakeFireHeatField(width, height))
                                       : Field(engine::MakeEmberluxHeatField(width, height))),
        pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0),
        surface{reinterpret_cast<std::byte*>(pixels.data()), static_cast<std::ptrdiff_t>(width) * 4} {}
  // The heat field and the random stream carry over from call to call, so frame n is reached only
  // through n steps, and changing the order of these calls changes the frames.
  void Step(const engine::ColorTable& table) {
    std::visit(
        [&](auto& heat) {
          engine::SeedBottomRows(heat, random);
          engine::ScatterSparks(heat, random);
          engine::reference::PropagateAndMap(heat, table, surface);
        },
        field);
  }
  engine::RandomSource random;
  Field field;
  std::vector<std::uint32_t> pixels;
  engine::PixelSurface surface;
};

}  // namespace

// Rows are renumbered from 0: a 24-row terminal read from row 1 gives 23 rows, the first being
// terminal row 1.
ShownCells ShownCells::Read(const PtyTerminal& terminal, int firstRow) {
  ShownCells shown;
  shown.columns = terminal.Columns();
  shown.rows = terminal.Rows() - firstRow;
  for (int row = firstRow; row < terminal.Rows(); ++row) {
    for (int column = 0; column < terminal.Columns(); ++column) shown.cells.push_back(terminal.Cell(column, row));
  }
  return shown;
}

// An empty result means the frame is shown; otherwise it describes the first cell that differs,
// going row by row.
std::string Difference(const ShownCells& shown, const std::vector<std::uint32_t>& pixels, int width, int height,
                       Colours colours) {
  std::string where;
  return Shows(shown, pixels, width, height, colours, &where) ? std::string() : where;
}

std::optional<Match> FindFrame(const ShownCells& shown, Variant variant, int width, int height,
                               const std::vector<std::uint32_t>& seeds, int mostFrames, Colours colours) {
  engine::ColorTable table{};
  engine::CreateColorTable(table, DibColour);
  for (const std::uint32_t seed : seeds) {
    // Each seed starts from a fresh field. The earliest matching seed in the list wins, with its
    // lowest frame number, counted from 1.
    Sequence sequence(variant, width, height, seed);
    for (int frame = 1; frame <= mostFrames; ++frame) {
      sequence.Step(table);
      if (Shows(shown, sequence.pixels, width, height, colours, nullptr)) return Match{seed, frame};
    }
  }
  return std::nullopt;
}

std::vector<std::uint32_t> FireRenderFrame(Variant variant, int width, int height, std::uint32_t seed, int frames) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string seedText = std::to_string(seed);
  const std::string framesText = std::to_string(frames);
  const char* argv[] = {FIRE_RENDER_EXECUTABLE, "--quiet", "--variant", variant == Variant::Fire ? "fire" : "emberlux",
                        "--size", size.c_str(), "--seed", seedText.c_str(), "--frames", framesText.c_str(),
                        "--raw-pixels", "-", nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  // With our copy of the write end open, the read loop below would never see the end of the
  // output.
  close(out[1]);
  std::string bytes;
  char buffer[65536];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  // Reaped only after reading to the end, since a child blocked on a full pipe would never exit.
  // The status is not looked at; a failed start shows as an empty result.
  waitpid(pid, nullptr, 0);
  std::vector<std::uint32_t> pixels(bytes.size() / 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Bytes come as blue, green, red and one ignored: 10 20 30 FF in hex becomes 0x00302010.
    pixels[i] = (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 * i])) |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 * i + 1])) << 8 |
                 static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 * i + 2])) << 16) ;
  }
  return pixels;
}

std::uint32_t SecondsNow() { return engine::SecondsSinceLocalMidnight(); }

// Lists the latest second first and wraps at midnight: before 86399 and after 1 give a span of 2
// and the seeds 1, 0, 86399. Equal times give one seed. Both values must be below 86400.
std::vector<std::uint32_t> SeedsBetween(std::uint32_t before, std::uint32_t after) {
  constexpr std::uint32_t kDay = 86400;
  std::vector<std::uint32_t> seeds;
  const std::uint32_t span = (after + kDay - before) % kDay;
  for (std::uint32_t back = 0; back <= span; ++back) seeds.push_back((after + kDay - back) % kDay);
  return seeds;
}

}  // namespace terminal_test
