// The painter's bytes, read by libvterm: the cells show the picture, the
// second paint sends only what changed, the bar shows the caption.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "painter_screen.h"
#include "platform/terminal/cell_painter.h"

namespace {

using platform::terminal::CellPainter;
using platform::terminal::ColourMode;
using namespace painter_test;

struct PaintCase {
  const char* name;
  ColourMode mode;
  int columns, rows;
  bool bar;
  int width, height;  // the picture: smaller or larger than the cells
};

class Painting : public testing::TestWithParam<PaintCase> {};

TEST_P(Painting, EveryPaintShowsTheLatestFrameExactly) {
  const PaintCase& c = GetParam();
  Emulator emulator(c.columns, c.rows);
  CellPainter painter(c.mode, c.columns, c.rows, c.bar);
  std::mt19937 random(11);
  std::string out;
  for (int paint = 0; paint < 6; ++paint) {
    const Frame frame = RandomFrame(c.width, c.height, random, paint % 2 == 0 ? 3 : 40);
    out.clear();
    painter.Paint(frame.View(), Frame::kBackground, "caption", out);
    emulator.Feed(out);
    ASSERT_TRUE(ShowsFrame(emulator, frame, c.columns, c.rows, c.bar ? 1 : 0, c.mode)) << "paint " << paint;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, Painting,
    testing::Values(PaintCase{"TrueColourWithBar", ColourMode::TrueColour, 20, 8, true, 20, 14},
                    PaintCase{"PaletteWithBar", ColourMode::Palette256, 20, 8, true, 20, 14},
                    PaintCase{"TrueColourFilling", ColourMode::TrueColour, 17, 5, false, 17, 10},
                    PaintCase{"PictureLargerThanTheTerminal", ColourMode::TrueColour, 10, 4, true, 30, 21},
                    PaintCase{"PictureSmallerOddHeight", ColourMode::Palette256, 12, 6, true, 7, 5}),
    [](const testing::TestParamInfo<PaintCase>& param) { return param.param.name; });

TEST(Painting, SendsOnlyTheCellsThatChangedAndNothingForTheSameFrame) {
  Emulator emulator(40, 10);
  CellPainter painter(ColourMode::TrueColour, 40, 10, true);
  std::mt19937 random(3);
  Frame frame = RandomFrame(40, 18, random, 40);
  std::string full;
  painter.Paint(frame.View(), 0, "x", full);
  emulator.Feed(full);
  std::string again;
  painter.Paint(frame.View(), 0, "x", again);
  EXPECT_EQ(again, "");
  // One pixel changes: one cell is sent, in far fewer bytes than the whole.
  frame.pixels[static_cast<std::size_t>(5 * 40 + 7)] ^= 0x808080;
  std::string one;
  painter.Paint(frame.View(), 0, "x", one);
  emulator.Feed(one);
  EXPECT_LT(one.size(), 60u) << one;
  EXPECT_EQ(one.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_TRUE(one.ends_with("\x1b[?2026l"));
  EXPECT_TRUE(ShowsFrame(emulator, frame, 40, 10, 1, ColourMode::TrueColour));
}

TEST(Painting, ColoursAreSentOnlyWhenTheyChange) {
  // A uniform picture: one colour change for the whole screen.
  Frame frame{30, 20, std::vector<std::uint32_t>(600, 0xAA5500)};
  CellPainter painter(ColourMode::TrueColour, 30, 10, false);
  std::string out;
  painter.Paint(frame.View(), 0, "", out);
  EXPECT_EQ(TrueColoursSent(out), 1u) << out;
}

TEST(Painting, CellsOfTheSameTwoColoursShareOnePen) {
  // Two colours in every arrangement over the cells: a few colour changes
  // for the whole screen, not one every few cells.
  std::mt19937 random(9);
  Frame frame{60, 40, std::vector<std::uint32_t>(2400)};
  for (auto& pixel : frame.pixels) pixel = random() % 2 == 0 ? 0xFF8000 : 0x2040FF;
  CellPainter painter(ColourMode::TrueColour, 60, 20, false);
  std::string out;
  painter.Paint(frame.View(), 0, "", out);
  std::size_t changes = 0;
  for (std::size_t at = out.find('m'); at != std::string::npos; at = out.find('m', at + 1)) ++changes;
  EXPECT_LE(changes, 4u);
  Emulator emulator(60, 20);
  emulator.Feed(out);
  EXPECT_TRUE(ShowsFrame(emulator, frame, 60, 20, 0, ColourMode::TrueColour));
}

TEST(Painting, AScreenOfManyColoursIsShownExactly) {
  // Thousands of colour pairs, more than the painter's table starts with.
  Emulator emulator(120, 40);
  CellPainter painter(ColourMode::TrueColour, 120, 40, true);
  std::mt19937 random(21);
  for (int paint = 0; paint < 3; ++paint) {
    const Frame frame = RandomFrame(120, 78, random, 1 << 20);
    std::string out;
    painter.Paint(frame.View(), Frame::kBackground, "x", out);
    emulator.Feed(out);
    ASSERT_TRUE(ShowsFrame(emulator, frame, 120, 40, 1, ColourMode::TrueColour)) << "paint " << paint;
  }
}

TEST(Painting, AfterInvalidateEverythingIsSentAgain) {
  Emulator emulator(20, 6);
  CellPainter painter(ColourMode::TrueColour, 20, 6, true);
  std::mt19937 random(5);
  const Frame frame = RandomFrame(20, 10, random, 40);
  std::string out;
  painter.Paint(frame.View(), 0, "x", out);
  const std::size_t first = out.size();
  out.clear();
  painter.Invalidate();
  painter.Paint(frame.View(), 0, "x", out);
  EXPECT_EQ(out.size(), first);
  // Whatever the screen held before, it shows the frame.
  emulator.Feed("\x1b[2;1Hgarbage\x1b[41m   ");
  emulator.Feed(out);
  EXPECT_TRUE(ShowsFrame(emulator, frame, 20, 6, 1, ColourMode::TrueColour));
}

TEST(Painting, TheBarShowsTheCaptionAsFarAsItFits) {
  const struct {
    const char* caption;
    int columns;
    const char* shown;
  } cases[] = {
      {"\xE7\x81\xAB\xE7\x84\xB0", 20, " \xE7\x81\xAB\xE7\x84\xB0"},  // 火焰: two wide characters
      {"Emberlux Press key to quit", 12, " Emberlux Pr"},
      {"16", 10, " 16"},
      {"a\x1b[2Jb", 10, " a [2Jb"},  // control characters show as spaces
      {"a\x7f" "b", 10, " a b"},
  };
  for (const auto& c : cases) {
    Emulator emulator(c.columns, 4);
    // No line wrap, as the program sets the terminal: a caption too long
    // for the bar would show its last letter in the last column.
    emulator.Feed("\x1b[?7l");
    CellPainter painter(ColourMode::TrueColour, c.columns, 4, true);
    const Frame frame{c.columns, 6, std::vector<std::uint32_t>(static_cast<std::size_t>(c.columns * 6), 0)};
    std::string out;
    painter.Paint(frame.View(), 0, c.caption, out);
    emulator.Feed(out);
    std::string text = emulator.Text(0, c.columns);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(text, c.shown) << c.caption;
  }
}

TEST(Painting, ScatteredChangesLandInTheirCells) {
  // A few cells change each paint, anywhere: every kind of cursor move
  // between them, in both colour modes.
  for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256}) {
    Emulator emulator(37, 13);
    CellPainter painter(mode, 37, 13, true);
    std::mt19937 random(17);
    Frame frame = RandomFrame(37, 24, random, 40);
    std::string out;
    painter.Paint(frame.View(), 0, "x", out);
    emulator.Feed(out);
    for (int paint = 0; paint < 40; ++paint) {
      for (int k = 0; k < 12; ++k) {
        frame.pixels[random() % frame.pixels.size()] = (random() % 40) * 0x0F1F3Fu & 0xFFFFFF;
      }
      out.clear();
      painter.Paint(frame.View(), 0, "x", out);
      emulator.Feed(out);
      ASSERT_TRUE(ShowsFrame(emulator, frame, 37, 13, 1, mode)) << "paint " << paint;
    }
  }
}

TEST(Painting, ACellOfTwoEqualPixelsIsOneColour) {
  // Every cell uniform: a space on one background colour, no "▀".
  Frame frame{8, 8, std::vector<std::uint32_t>(64)};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) frame.pixels[static_cast<std::size_t>(y * 8 + x)] = (y / 2 + x) % 3 == 0 ? 0x102030 : 0xC08040;
  }
  CellPainter painter(ColourMode::TrueColour, 8, 4, false);
  std::string out;
  painter.Paint(frame.View(), 0, "", out);
  EXPECT_EQ(out.find("\xE2\x96\x80"), std::string::npos) << out;
  EXPECT_EQ(out.find("38;2;"), std::string::npos) << out;
  Emulator emulator(8, 4);
  emulator.Feed(out);
  EXPECT_TRUE(ShowsFrame(emulator, frame, 8, 4, 0, ColourMode::TrueColour));
}

TEST(Painting, ACellSkippedOverKeepsBothItsColours) {
  // Cells 0 and 2 change to one pair; cell 1 between them keeps its own,
  // whose upper colour is one of the pen's: moving over it or sending it
  // again must leave it as it was. Both ways round, as the pen may be.
  const std::uint32_t pairs[][2] = {{0x100000, 0x200000}, {0x200000, 0x100000}};
  for (const auto& pair : pairs) {
    const std::uint32_t x = pair[0], y = pair[1], z = 0x300000, a = 0x050505;
    const Frame before{3, 2, {a, y, a, a, z, a}};
    const Frame after{3, 2, {x, y, x, y, z, y}};
    for (const bool lower : {false, true}) {
      // With `lower`, the kept cell's lower colour is the pen's instead.
      const Frame from = lower ? Frame{3, 2, {a, z, a, a, y, a}} : before;
      const Frame to = lower ? Frame{3, 2, {x, z, x, y, y, y}} : after;
      Emulator emulator(3, 1);
      CellPainter painter(ColourMode::TrueColour, 3, 1, false);
      std::string out;
      painter.Paint(from.View(), 0, "", out);
      emulator.Feed(out);
      out.clear();
      painter.Paint(to.View(), 0, "", out);
      emulator.Feed(out);
      EXPECT_TRUE(ShowsFrame(emulator, to, 3, 1, 0, ColourMode::TrueColour)) << std::hex << x << " " << lower;
    }
  }
}

TEST(ColourMode, FromColorterm) {
  using platform::terminal::ColourModeFor;
  EXPECT_EQ(ColourModeFor("truecolor"), ColourMode::TrueColour);
  EXPECT_EQ(ColourModeFor("24bit"), ColourMode::TrueColour);
  EXPECT_EQ(ColourModeFor(nullptr), ColourMode::Palette256);
  EXPECT_EQ(ColourModeFor(""), ColourMode::Palette256);
  EXPECT_EQ(ColourModeFor("yes"), ColourMode::Palette256);
}

}  // namespace
