// FrmSaver against the recording stand-ins: its properties for each place it
// draws, one SetDIBitsToDevice per frame (and nothing else, no caption) of
// the rows from the top of the heat down, and the fresh fire over a field of
// the new size after a resize.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/random_source.h"
#include "fire/dib_colour.h"
#include "saver/FrmSaver.h"
#include "tests/saver/fire_frames.h"
#include "tests/standins/standins.h"

namespace {

using platform::Placement;

class FrmSaverTest : public testing::Test {
 protected:
  void SetUp() override { standins::Reset(); }
  void TearDown() override { standins::Reset(); }
};

TEST_F(FrmSaverTest, PropertiesFollowWhereItDraws) {
  struct Case {
    Placement placement;
    bool endOnActivity;
    bool pointerHidden;
    bool showInTaskbar;
  };
  for (const Case& c : {Case{Placement::Window, true, false, true}, Case{Placement::FullScreen, true, true, false},
                        Case{Placement::Host, false, false, false}, Case{Placement::Desktop, false, false, false}}) {
    const platform::FormProperties properties = FrmSaverProperties(c.placement, 0x400007);
    const int which = static_cast<int>(c.placement);
    EXPECT_EQ(properties.placement, c.placement) << which;
    EXPECT_EQ(properties.hostWindow, 0x400007u) << which;
    EXPECT_EQ(properties.endOnActivity, c.endOnActivity) << which;
    EXPECT_EQ(properties.pointerHidden, c.pointerHidden) << which;
    EXPECT_EQ(properties.showInTaskbar, c.showInTaskbar) << which;
    EXPECT_EQ(properties.caption, L"Fire") << which;
    EXPECT_EQ(properties.clientWidthTwips, 7410) << which;
    EXPECT_EQ(properties.clientHeightTwips, 5520) << which;
    EXPECT_EQ(properties.backColor, 0x000000u) << which;
    EXPECT_EQ(properties.timer1Interval, 25u) << which;
  }
}

using saver_test::FireFrame;

// Whether `pixels` is frame `frame` for one of the seconds from `before` to `after`.
bool IsFireFrame(const std::vector<std::uint32_t>& pixels, int width, int height, std::uint32_t before,
                 std::uint32_t after, int frame) {
  for (std::uint32_t seed = before; seed != after + 1; seed = (seed + 1) % 86400) {
    if (FireFrame(width, height, seed, frame) == pixels) return true;
  }
  return false;
}

TEST_F(FrmSaverTest, DrawsEachFrameWithOneSetDIBitsToDeviceAndStartsAgainAtANewSize) {
  using standins::Event;
  standins::GetScript().clientWidth = 160;
  standins::GetScript().clientHeight = 120;
  standins::GetScript().resizeWidth = 90;
  standins::GetScript().resizeHeight = 70;
  standins::GetScript().events = {Event::Tick, Event::Tick, Event::Resize, Event::Tick, Event::Tick};
  const std::uint32_t before = engine::SecondsSinceLocalMidnight();
  FrmSaver form(FrmSaverProperties(Placement::Host, 0x400007));
  ASSERT_EQ(platform::Run(form), 0);
  const std::uint32_t after = engine::SecondsSinceLocalMidnight();

  for (const std::string& call : standins::Calls()) {
    EXPECT_EQ(call.rfind("SetWindowTextW", 0), std::string::npos) << "the saver shows no caption: " << call;
  }
  const auto& dibs = standins::DibDraws();
  ASSERT_EQ(dibs.size(), 4u) << "one SetDIBitsToDevice per frame";
  for (const standins::DibDraw& dib : dibs) {
    EXPECT_EQ(dib.header.biSize, 40u);
    EXPECT_EQ(dib.header.biHeight, dib.header.biWidth == 160 ? -120 : -70) << "top-down, the field's height";
    EXPECT_EQ(dib.header.biBitCount, 32);
    EXPECT_EQ(dib.header.biCompression, 0u);
  }
  // Frames 1 and 2 of the first field, then frames 1 and 2 of a fresh one.
  EXPECT_TRUE(IsFireFrame(dibs[0].pixels, 160, 120, before, after, 1));
  EXPECT_TRUE(IsFireFrame(dibs[1].pixels, 160, 120, before, after, 2));
  EXPECT_TRUE(IsFireFrame(dibs[2].pixels, 90, 70, before, after, 1));
  EXPECT_TRUE(IsFireFrame(dibs[3].pixels, 90, 70, before, after, 2));
}

// The first row of a frame that is not all black.
int FirstNonBlackRow(const std::vector<std::uint32_t>& pixels, int width) {
  const auto found = std::find_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != 0; });
  return static_cast<int>((found - pixels.begin()) / width);
}

// Each frame puts the bitmap's bottom rows, from the top of the heat down, in
// their places: the source rectangle's lower edge is the bitmap's bottom (a
// top-down DIB's scan lines count from there), all H scan lines are handed
// over, and every row above the rectangle is black in the frame.
TEST_F(FrmSaverTest, PutsOnlyTheRowsFromTheTopOfTheHeatDown) {
  using standins::Event;
  constexpr int kWidth = 64;
  constexpr int kHeight = 900;
  standins::GetScript().clientWidth = kWidth;
  standins::GetScript().clientHeight = kHeight;
  standins::GetScript().events = std::vector<Event>(300, Event::Tick);
  const std::uint32_t before = engine::SecondsSinceLocalMidnight();
  FrmSaver form(FrmSaverProperties(Placement::Host, 0x400007));
  ASSERT_EQ(platform::Run(form), 0);
  const std::uint32_t after = engine::SecondsSinceLocalMidnight();
  const auto& dibs = standins::DibDraws();
  ASSERT_EQ(dibs.size(), 300u);
  int highest = kHeight;
  for (std::size_t i = 0; i < dibs.size(); ++i) {
    const standins::DibDraw& dib = dibs[i];
    const int top = dib.yDest;
    highest = std::min(highest, top);
    EXPECT_EQ(dib.xDest, 0) << i;
    EXPECT_EQ(dib.width, static_cast<DWORD>(kWidth)) << i;
    EXPECT_EQ(static_cast<int>(dib.height), kHeight - top) << i << ": down to the bottom row";
    EXPECT_EQ(dib.xSrc, 0) << i;
    EXPECT_EQ(dib.ySrc, 0) << i << ": the rectangle's lower edge is the bitmap's bottom";
    EXPECT_EQ(dib.startScan, 0u) << i;
    EXPECT_EQ(dib.scanLines, static_cast<UINT>(kHeight)) << i;
    EXPECT_GT(top, 0) << i;
    if (i > 0) {
      // Where heat is or was: no higher than the heat of either frame.
      EXPECT_EQ(top, std::min(FirstNonBlackRow(dibs[i - 1].pixels, kWidth), FirstNonBlackRow(dib.pixels, kWidth)))
          << i;
    }
    EXPECT_LT(top, kHeight - 3) << i << ": the swept rows are put";
    for (std::size_t p = 0; p < static_cast<std::size_t>(top) * kWidth; ++p) {
      ASSERT_EQ(dib.pixels[p], 0u) << "frame " << i + 1 << ": pixel " << p % kWidth << ", " << p / kWidth
                                   << " above the rows put is not black";
    }
  }
  // Far less than the whole field, once the fire has risen as high as it goes.
  EXPECT_GT(highest, kHeight / 2);
  EXPECT_TRUE(IsFireFrame(dibs.back().pixels, kWidth, kHeight, before, after, 300));
}

// Smaller than the engine's 3 x 5: nothing is drawn until it grows again.
TEST_F(FrmSaverTest, AFieldTooSmallDrawsNothingUntilItGrows) {
  using standins::Event;
  standins::GetScript().clientWidth = 2;
  standins::GetScript().clientHeight = 4;
  standins::GetScript().resizeWidth = 3;
  standins::GetScript().resizeHeight = 5;
  standins::GetScript().events = {Event::Tick, Event::Tick, Event::Resize, Event::Tick};
  FrmSaver form(FrmSaverProperties(Placement::Host, 1));
  ASSERT_EQ(platform::Run(form), 0);
  ASSERT_EQ(standins::DibDraws().size(), 1u);
  EXPECT_EQ(standins::DibDraws()[0].header.biWidth, 3);
  EXPECT_EQ(standins::DibDraws()[0].header.biHeight, -5);
}

// The smallest field on each side of both limits: 3 columns and 5 rows
// draw, one fewer along either side draws nothing.
TEST_F(FrmSaverTest, DrawsFromThreeByFiveOnOneFewerAlongEitherSideDrawsNothing) {
  struct Case {
    int width;
    int height;
    bool draws;
  };
  for (const Case& c : {Case{3, 5, true}, Case{2, 5, false}, Case{3, 4, false}, Case{4, 6, true}}) {
    standins::Reset();
    standins::GetScript().clientWidth = c.width;
    standins::GetScript().clientHeight = c.height;
    standins::GetScript().events = {standins::Event::Tick};
    FrmSaver form(FrmSaverProperties(Placement::Host, 1));
    ASSERT_EQ(platform::Run(form), 0);
    EXPECT_EQ(standins::DibDraws().size(), c.draws ? 1u : 0u) << c.width << " x " << c.height;
  }
}

}  // namespace
