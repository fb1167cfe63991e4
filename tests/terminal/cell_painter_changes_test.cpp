// The painter's changes from one frame to the next, in every pattern of
// change, read by libvterm and compared cell by cell with a plain full
// repaint of the same frame; and the fire's own frames.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/pixel_surface.h"
#include "engine/random_source.h"
#include "fire/dib_colour.h"
#include "painter_screen.h"
#include "platform/terminal/cell_painter.h"

namespace {

using platform::terminal::CellPainter;
using platform::terminal::ColourMode;
using namespace painter_test;

// Drives a CellPainter through successive frames and feeds its bytes to an emulator that is never
// cleared, so a wrong idea of what the screen holds shows up in that paint or a later one. Pattern
// functions alter the frame in place, and the parameterised test crosses them with terminal
// shapes, colour modes and line feeds. Other tests take the bytes apart to pin down cursor moves
// and the number of colours sent. The last test lets the fire engine write straight into the
// frame's pixels. Two pixel rows make one cell row throughout.
std::uint32_t AnyColour(std::mt19937& random) { return (random() % 9) * 0x1F3F0Fu & 0xFFFFFF; }

// How a frame changes before the next paint (`paint` counts from 1).
struct Pattern {
  const char* name;
  // Works on the frame the last paint showed, so changes build up from paint to paint.
  void (*change)(Frame& frame, std::mt19937& random, int paint);
};

const Pattern kPatterns[] = {
    {"AllCells",
     [](Frame& f, std::mt19937& random, int) {
       for (auto& pixel : f.pixels) {
         const std::uint32_t before = pixel;
         pixel = AnyColour(random);
         // AnyColour has only nine results, so it often returns the colour already there; flipping
         // the lowest bit then makes sure that every pixel differs from the last paint.
         if (pixel == before) pixel ^= 0x000001;
       }
     }},
    {"None", [](Frame&, std::mt19937&, int) {}},
    {"OnePixel",
     [](Frame& f, std::mt19937& random, int paint) {
       // The corners first (the last column is where the cursor waits to wrap).
       const int places[][2] = {{0, 0}, {f.width - 1, 0}, {f.width - 1, f.height - 1}, {0, f.height - 1}};
       // Paints 1 to 4 index the corner table with paint - 1, so this must not be called with
       // paint 0. Later paints draw a random column here and a random row below.
       const int x = paint <= 4 ? places[paint - 1][0] : static_cast<int>(random() % static_cast<unsigned>(f.width));
       const int y = paint <= 4 ? places[paint - 1][1] : static_cast<int>(random() % static_cast<unsigned>(f.height));
       // The XOR always changes the pixel, and hitting the same pixel a second time restores its
       // earlier colour.
       f.pixels[static_cast<std::size_t>(y * f.width + x)] ^= 0x404040;
     }},
    {"Scattered",
     [](Frame& f, std::mt19937& random, int paint) {
       // Grows from 3 writes at paint 1 to 36 at paint 12. A write may hit a pixel twice or repeat
       // its colour, so fewer pixels may really change.
       for (int k = 0; k < 3 * paint; ++k) f.pixels[random() % f.pixels.size()] = AnyColour(random);
     }},
    {"WholeRow",
     [](Frame& f, std::mt19937& random, int paint) {
       // Always an even pixel row, the top half of a row of cells. With height 13, paint 6 gives y
       // = 12, which has no lower half, so the dy bound skips it; paint 7 wraps to row 0.
       const int y = 2 * (paint % ((f.height + 1) / 2));
       for (int x = 0; x < f.width; ++x) {
         for (int dy = 0; dy < 2 && y + dy < f.height; ++dy) f.pixels[static_cast<std::size_t>((y + dy) * f.width + x)] = AnyColour(random);
       }
     }},
    {"WholeColumn",
     [](Frame& f, std::mt19937& random, int paint) {
       // Steps three columns a paint and wraps: with width 17, paint 5 changes column 15 and paint
       // 6 column 1.
       const int x = (3 * paint) % f.width;
       for (int y = 0; y < f.height; ++y) f.pixels[static_cast<std::size_t>(y * f.width + x)] = AnyColour(random);
     }},
    {"OnePairEverywhere",
     [](Frame& f, std::mt19937& random, int paint) {
       // Two colours, either way up in each cell; new ones every paint.
       const std::uint32_t a = 0x100000u * static_cast<std::uint32_t>(paint), b = 0x0000F0u ^ a;
       // Stops before an unpaired last row: with height 13, row 12 keeps its old colours.
       for (int y = 0; y + 1 < f.height; y += 2) {
         for (int x = 0; x < f.width; ++x) {
           const bool up = random() % 2 == 0;
           f.pixels[static_cast<std::size_t>(y * f.width + x)] = up ? a : b;
           f.pixels[static_cast<std::size_t>((y + 1) * f.width + x)] = up ? b : a;
         }
       }
     }},
    {"OneColourEverywhere",
     [](Frame& f, std::mt19937&, int paint) {
       // No channel carries into the next within the test's twelve changes: paint 12 gives
       // 0x788490.
       for (auto& pixel : f.pixels) pixel = 0x0A0B0Cu * static_cast<std::uint32_t>(paint);
     }},
    {"TwoPairsCheckered",
     [](Frame& f, std::mt19937&, int paint) {
       for (int y = 0; y < f.height; ++y) {
         for (int x = 0; x < f.width; ++x) {
           // y / 2 is the cell's row, so both pixels of a cell get the same answer. Odd cells are
           // green over red and the others blue in both halves; adding paint swaps the two kinds
           // each time.
           const bool odd = (x + y / 2 + paint) % 2 != 0;
           f.pixels[static_cast<std::size_t>(y * f.width + x)] = odd ? (y % 2 != 0 ? 0xFF0000 : 0x00FF00) : 0x0000FF;
         }
       }
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Pattern& pattern, std::ostream* os) { *os << pattern.name; }

struct Geometry {
  const char* name;
  int columns, rows;
  bool bar;
  int width, height;  // the picture: the cells' size, smaller or larger
};

// The bar takes one row of cells. 13 rows with a bar leave 12, or 24 pixel rows, an exact fit. 9
// rows without one hold 18, more than the 13 of an odd picture; 7 rows with one hold 12, fewer
// than 20.
const Geometry kGeometries[] = {
    {"WithBar", 37, 13, true, 37, 24},
    {"FillingSmallerOdd", 23, 9, false, 17, 13},
    {"LargerThanTheTerminal", 16, 7, true, 25, 20},
};

void PrintTo(const Geometry& geometry, std::ostream* os) { *os << geometry.name; }

using ChangeParam = std::tuple<Pattern, Geometry, ColourMode, bool>;

class Changes : public testing::TestWithParam<ChangeParam> {};

// The painter and its emulator live through all paints, while the reference gets a full repaint
// every time.
TEST_P(Changes, EveryPaintShowsWhatAPlainRepaintShows) {
  const auto& [pattern, g, mode, lineFeeds] = GetParam();
  Emulator painted(g.columns, g.rows);
  Emulator reference(g.columns, g.rows);
  CellPainter painter(mode, g.columns, g.rows, g.bar, lineFeeds);
  std::mt19937 random(29);
  Frame frame = RandomFrame(g.width, g.height, random, 7);
  std::string out;
  // Paint 0 shows the starting frame on an empty emulator; the twelve after it each follow one
  // change.
  for (int paint = 0; paint <= 12; ++paint) {
    const std::vector<std::uint32_t> before = frame.pixels;
    if (paint > 0) pattern.change(frame, random, paint);
    out.clear();
    painter.Paint(frame.View(), Frame::kBackground, "x", out);
    // Holds for the None pattern and whenever a random change happens to alter nothing: the
    // painter must then send no byte at all, not even for the caption.
    if (paint > 0 && frame.pixels == before) {
      EXPECT_EQ(out, "") << "paint " << paint;
    }
    if (!lineFeeds) {
      EXPECT_EQ(out.find_first_of("\n\r\b"), std::string::npos) << "paint " << paint;
    }
    painted.Feed(out);
    reference.Feed(PlainRepaint(frame, g.columns, g.rows, g.bar ? 1 : 0, mode));
    // Stops at the first difference, since later paints build on this screen and would fail as
    // well.
    ASSERT_TRUE(SameCells(painted, reference, g.columns, g.rows, g.bar ? 1 : 0)) << "paint " << paint;
    // Checks against the frame itself, so a mistake the repaint shares with the painter is not
    // missed.
    ASSERT_TRUE(ShowsFrame(painted, frame, g.columns, g.rows, g.bar ? 1 : 0, mode)) << "paint " << paint;
  }
}

std::string ChangeName(const testing::TestParamInfo<ChangeParam>& info) {
  const Pattern& pattern = std::get<0>(info.param);
  const Geometry& g = std::get<1>(info.param);
  // Gives names such as OnePixel_WithBar_Palette_LineFeeds. They must be unique and hold only
  // letters, digits and underscores.
  return std::string(pattern.name) + "_" + g.name +
         (std::get<2>(info.param) == ColourMode::TrueColour ? "_TrueColour" : "_Palette") +
         (std::get<3>(info.param) ? "_LineFeeds" : "_Positions");
}

// 9 patterns, 3 geometries, 2 colour modes and line feeds on or off make 108 tests.
INSTANTIATE_TEST_SUITE_P(Patterns, Changes,
                         testing::Combine(testing::ValuesIn(kPatterns), testing::ValuesIn(kGeometries),
                                          testing::Values(ColourMode::TrueColour, ColourMode::Palette256),
                                          testing::Bool()),
                         ChangeName);

// The bytes that move the cursor from one changed cell to the next of the
// same pen: the shortest of those the painter knows.
TEST(CursorMoves, BetweenTwoCellsOfOnePenAreTheShortest) {
  // Cells count from 0, escape positions from 1. Writing a glyph moves the cursor on, so from
  // column 4 it stands at 5: column 5 needs no move and column 20 needs 15 steps. A line feed
  // keeps the column, so from 10 back to 8 takes three backspaces from 11.
  const struct {
    const char* name;
    int fromColumn, fromRow, toColumn, toRow;
    bool lineFeeds;
    const char* move;
  } cases[] = {
      {"the next cell", 4, 2, 5, 2, true, ""},
      {"one cell on", 4, 2, 6, 2, true, "\x1b[C"},
      {"along the row", 4, 2, 20, 2, true, "\x1b[15C"},
      {"the same column a row down", 4, 2, 4, 3, true, "\n\b"},
      {"three back a row down", 10, 2, 8, 3, true, "\n\b\b\b"},
      {"four back a row down", 10, 2, 7, 3, true, "\n\x1b[4D"},
      {"forward two rows down", 3, 2, 9, 4, true, "\n\n\x1b[5C"},
      {"near the first column two rows down", 25, 2, 1, 4, true, "\n\n\r\x1b[C"},
      {"the first column three rows down", 12, 2, 0, 5, true, "\n\n\n\r"},
      {"four rows down", 4, 2, 4, 6, true, "\x1b[7;5H"},
      {"three rows down and far along", 4, 2, 20, 5, true, "\x1b[6;21H"},
      {"from the last column", 29, 2, 0, 3, true, "\x1b[4H"},
      {"a row down, without line feeds", 4, 2, 4, 3, false, "\x1b[4;5H"},
      {"back, without line feeds", 10, 2, 8, 3, false, "\x1b[4;9H"},
      {"along the row, without line feeds", 4, 2, 6, 2, false, "\x1b[C"},
  };
  for (const auto& c : cases) {
    CellPainter painter(ColourMode::TrueColour, 30, 10, false, c.lineFeeds);
    Frame frame{30, 20, std::vector<std::uint32_t>(600, 0x203040)};
    std::string out;
    // Puts the plain frame on record, so that the next paint sends only the two changed cells.
    painter.Paint(frame.View(), 0, "", out);
    for (const auto& [x, y] : {std::pair{c.fromColumn, c.fromRow}, std::pair{c.toColumn, c.toRow}}) {
      // Both cells get the same upper and lower colour, so no colour change comes between their
      // glyphs. Cell row 2 is pixel rows 4 and 5.
      frame.pixels[static_cast<std::size_t>(2 * y * 30 + x)] = 0x102030;
      frame.pixels[static_cast<std::size_t>((2 * y + 1) * 30 + x)] = 0x605040;
    }
    out.clear();
    painter.Paint(frame.View(), 0, "", out);
    // Between the two glyphs.
    const std::size_t first = out.find("\xE2\x96");
    // The half-block glyphs are three bytes in UTF-8 and start with these two, so first + 3 is the
    // byte just after the first glyph.
    const std::size_t second = out.find("\xE2\x96", first + 3);
    ASSERT_NE(second, std::string::npos) << c.name;
    EXPECT_EQ(out.substr(first + 3, second - first - 3), c.move) << c.name;
    Emulator emulator(30, 10);
    // Starts from a plain repaint, not the painter's first output, so the changes must also work
    // on a screen drawn by other means.
    emulator.Feed(PlainRepaint(Frame{30, 20, std::vector<std::uint32_t>(600, 0x203040)}, 30, 10, 0, ColourMode::TrueColour));
    emulator.Feed(out);
    EXPECT_TRUE(ShowsFrame(emulator, frame, 30, 10, 0, ColourMode::TrueColour)) << c.name;
  }
}

TEST(CursorMoves, CellsOfOnePairEitherWayUpArePaintedInOnePass) {
  // Two colours, either way up in each cell, all over: one pen and one pass
  // in screen order, a position at the start of each row and no other move.
  std::mt19937 random(31);
  Frame frame{60, 40, std::vector<std::uint32_t>(2400)};
  for (int y = 0; y < 40; y += 2) {
    for (int x = 0; x < 60; ++x) {
      const bool up = random() % 2 == 0;
      frame.pixels[static_cast<std::size_t>(y * 60 + x)] = up ? 0xFF8000 : 0x2040FF;
      frame.pixels[static_cast<std::size_t>((y + 1) * 60 + x)] = up ? 0x2040FF : 0xFF8000;
    }
  }
  CellPainter painter(ColourMode::TrueColour, 60, 20, false);
  std::string out;
  painter.Paint(frame.View(), 0, "", out);
  std::size_t positions = 0, others = 0;
  for (std::size_t at = 0; at < out.size(); ++at) {
    if (out[at] == '\n' || out[at] == '\r' || out[at] == '\b') ++others;
    if (out[at] != '\x1b') continue;
    // Skips the escape and its bracket, then the parameters, to reach the final letter that tells
    // the kind of sequence.
    const std::size_t end = out.find_first_not_of("0123456789;?", at + 2);
    positions += out[end] == 'H' ? 1u : 0u;
    others += out[end] == 'C' || out[end] == 'D' ? 1u : 0u;
  }
  // One position for each of the 20 rows, and one to spare.
  EXPECT_LE(positions, 21u);
  EXPECT_EQ(others, 0u);
  Emulator emulator(60, 20);
  emulator.Feed(out);
  EXPECT_TRUE(ShowsFrame(emulator, frame, 60, 20, 0, ColourMode::TrueColour));
}

TEST(Colours, PairsThatShareAColourFollowEachOtherSoThePenKeepsIt) {
  // Across the row: (a, b), (c, d), (a, e), (c, f), (a, g), each top over
  // bottom, in the order of their lower colours too. Painted a's pairs
  // first and then c's, every colour is sent once.
  const std::uint32_t a = 0x100000, c = 0x150000, b = 0x200000, d = 0x300000, e = 0x600000, f = 0x700000,
                      g = 0x800000;
  const Frame frame{5, 2, {a, c, a, c, a, b, d, e, f, g}};
  CellPainter painter(ColourMode::TrueColour, 5, 1, false);
  std::string out;
  painter.Paint(frame.View(), 0, "", out);
  // In screen order both colours would change at every cell, ten in all; grouped by shared colour,
  // each of the seven is sent once.
  EXPECT_EQ(TrueColoursSent(out), 7u) << out;
  Emulator emulator(5, 1);
  emulator.Feed(out);
  EXPECT_TRUE(ShowsFrame(emulator, frame, 5, 1, 0, ColourMode::TrueColour));
}

// The cursor moves a paint of the fire sends, by kind.
struct Moves {
  bool lineFeed = false, carriageReturn = false, backspace = false, back = false, forward = false, position = false;
};

// Only ever sets flags, so one Moves gathers the kinds seen over many paints.
void CountMoves(const std::string& out, Moves& moves) {
  for (std::size_t at = 0; at < out.size(); ++at) {
    const char c = out[at];
    moves.lineFeed |= c == '\n';
    moves.carriageReturn |= c == '\r';
    moves.backspace |= c == '\b';
    if (c != '\x1b' || at + 1 >= out.size() || out[at + 1] != '[') continue;
    std::size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';' || out[end] == '?')) ++end;
    if (end == out.size()) break;
    moves.back |= out[end] == 'D';
    moves.forward |= out[end] == 'C';
    // A bare home sequence without parameters does not count as a position.
    moves.position |= out[end] == 'H' && end > at + 2;
    at = end;
  }
}

TEST(PaintingTheFire, EveryFrameIsShownExactlyWithEveryKindOfMove) {
  // The program's own workload: Fire's frames at 200 x 60 cells, from the
  // first on, in both colour modes.
  constexpr int kColumns = 200, kRows = 60, kWidth = kColumns, kHeight = 2 * (kRows - 1);
  for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256}) {
    engine::ColorTable table{};
    engine::CreateColorTable(table, DibColour);
    engine::FireHeatField heat = engine::MakeFireHeatField(kWidth, kHeight);
    engine::RandomSource random(4);
    Frame frame{kWidth, kHeight, std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth * kHeight))};
    // The surface points into the frame's own pixels, 800 bytes a row, so the vector must not be
    // resized while it is in use.
    const engine::PixelSurface surface{reinterpret_cast<std::byte*>(frame.pixels.data()), kWidth * 4};
    CellPainter painter(mode, kColumns, kRows, true);
    Emulator painted(kColumns, kRows);
    Emulator reference(kColumns, kRows);
    Moves moves;
    std::string out;
    for (int paint = 0; paint < 60; ++paint) {
      engine::SeedBottomRows(heat, random);
      engine::ScatterSparks(heat, random);
      engine::PropagateAndMap(heat, table, surface);
      out.clear();
      painter.Paint(frame.View(), 0, "1", out);
      CountMoves(out, moves);
      painted.Feed(out);
      // Every frame is fed to the painted screen, because each paint builds on the one before. The
      // reference is redrawn in full, so it can skip frames: ten of the 60 are compared, from
      // paint 5 to 59.
      if (paint % 6 != 5) continue;
      reference.Feed(PlainRepaint(frame, kColumns, kRows, 1, mode));
      ASSERT_TRUE(SameCells(painted, reference, kColumns, kRows, 1)) << "paint " << paint;
    }
    // Each colour mode must have used all six kinds of move; otherwise the matching screens would
    // say nothing about the missing kind.
    EXPECT_TRUE(moves.lineFeed && moves.carriageReturn && moves.backspace && moves.back && moves.forward &&
                moves.position)
        << moves.lineFeed << moves.carriageReturn << moves.backspace << moves.back << moves.forward << moves.position;
  }
}

}  // namespace
