// FrmFire against the recording stand-ins: its design properties, what it
// sets up while loading, the one SetDIBitsToDevice per frame, the caption,
// and which mouse events close it.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/random_source.h"
#include "fire/FrmFire.h"
#include "fire/dib_colour.h"
#include "tests/standins/standins.h"

namespace {

class FrmFireTest : public testing::Test {
 protected:
  void SetUp() override { standins::Reset(); }
  void TearDown() override { standins::Reset(); }
};

TEST_F(FrmFireTest, HasTheDesignProperties) {
  const platform::FormProperties properties = FrmFireProperties();
  EXPECT_EQ(properties.caption, L"火焰");
  // At 15 twips to the pixel (96 dpi) this is 494 x 368 pixels, the first size in the drawing test
  // below.
  EXPECT_EQ(properties.clientWidthTwips, 7410);
  EXPECT_EQ(properties.clientHeightTwips, 5520);
  EXPECT_EQ(properties.borderStyle, platform::BorderStyle::FixedDialog);
  EXPECT_TRUE(properties.controlBox);
  EXPECT_FALSE(properties.minButton);
  EXPECT_FALSE(properties.maxButton);
  EXPECT_EQ(properties.backColor, 0x000000u);
  EXPECT_FALSE(properties.showInTaskbar);
  EXPECT_TRUE(properties.centreOnScreen);
  // Stops here on a null icon, because the next lines dereference it.
  ASSERT_NE(properties.icon, nullptr);
  EXPECT_EQ(properties.icon->width, 32);
  EXPECT_EQ(properties.icon->height, 32);
  EXPECT_EQ(properties.timer1Interval, 25u);
}

// Every frame: GetTickCount, one SetDIBitsToDevice of the whole top-down
// array at the client origin, GetTickCount, the caption.
TEST_F(FrmFireTest, DrawsEachFrameWithOneSetDIBitsToDeviceCall) {
  struct Size {
    int width;
    int height;
  };
  // The last size leaves the sweep just one column and two rows: x = 1, y = 1 and 2.
  for (const Size size : {Size{494, 368}, Size{300, 200}, Size{3, 5}}) {
    standins::Reset();
    standins::GetScript().clientWidth = size.width;
    standins::GetScript().clientHeight = size.height;
    standins::GetScript().events = {standins::Event::Tick, standins::Event::Tick};
    FrmFire form;
    ASSERT_EQ(platform::Run(form), 0);

    const std::string w = std::to_string(size.width);
    const std::string h = std::to_string(size.height);
    const std::string draw = "SetDIBitsToDevice(hdc, 0, 0, " + w + ", " + h + ", 0, 0, 0, " + h + ", bits, info, 0)";
    std::vector<std::string> frames;
    for (const std::string& call : standins::Calls()) {
      // rfind with position 0 is a starts-with test; calls with other names are dropped, so set-up
      // calls do not disturb the expected order.
      if (call.rfind("GetTickCount", 0) == 0 || call.rfind("SetDIBitsToDevice", 0) == 0 ||
          call.rfind("SetWindowTextW", 0) == 0) {
        // Tick count calls are cut to their bare name, while the other two keep their arguments
        // for an exact comparison.
        frames.push_back(call.substr(0, call.find('(')) == "GetTickCount" ? "GetTickCount" : call);
      }
    }
    // No tick counts are scripted here, and the two readings of a frame are expected to be equal.
    const std::string caption = "SetWindowTextW(hwnd, \"0\")";
    EXPECT_EQ(frames, (std::vector<std::string>{"GetTickCount", draw, "GetTickCount", caption, "GetTickCount", draw,
                                                "GetTickCount", caption}))
        << w << " x " << h;

    ASSERT_EQ(standins::DibDraws().size(), 2u);
    for (const standins::DibDraw& dib : standins::DibDraws()) {
      EXPECT_EQ(dib.hdc, form.hDC());
      EXPECT_EQ(dib.header.biSize, 40u);
      EXPECT_EQ(dib.header.biWidth, size.width);
      // A negative height marks a top-down bitmap, whose first row in memory is the top one: 368
      // rows give -368.
      EXPECT_EQ(dib.header.biHeight, -size.height);
      EXPECT_EQ(dib.header.biPlanes, 1);
      EXPECT_EQ(dib.header.biBitCount, 32);
      EXPECT_EQ(dib.header.biCompression, 0u);
      EXPECT_EQ(dib.header.biSizeImage, 0u);
      EXPECT_EQ(dib.header.biXPelsPerMeter, 0);
      EXPECT_EQ(dib.header.biYPelsPerMeter, 0);
      EXPECT_EQ(dib.header.biClrUsed, 0u);
      EXPECT_EQ(dib.header.biClrImportant, 0u);
    }
  }
}

// The caption is the wrapping difference of the two tick counts, as signed decimal.
TEST_F(FrmFireTest, CaptionShowsTheFramesMilliseconds) {
  struct Case {
    DWORD t0;
    DWORD t1;
    const wchar_t* caption;
  };
  // Differences wrap modulo 2^32 and are then read as signed: 0x10 - 0xFFFFFFF0 gives 0x20, so 32,
  // while 5 - 10 gives 0xFFFFFFFB, so -5.
  for (const Case& c : {Case{1000, 1016, L"16"}, Case{5, 5, L"0"}, Case{0xFFFFFFF0u, 0x10u, L"32"},
                        Case{0xFFFFFFFFu, 0u, L"1"}, Case{10, 5, L"-5"}, Case{0, 0x80000000u, L"-2147483648"}}) {
    standins::Reset();
    standins::GetScript().ticks = {c.t0, c.t1};
    standins::GetScript().events = {standins::Event::Tick};
    FrmFire form;
    platform::Run(form);
    ASSERT_EQ(standins::Captions().size(), 1u);
    EXPECT_EQ(standins::Captions()[0], c.caption) << c.t0 << " -> " << c.t1;
  }
}

// The pixels handed over are the engine's frames from a source seeded with
// the seconds since midnight, in the DIB encoding, with a black border.
TEST_F(FrmFireTest, HandsOverTheEnginesFramesInDibColours) {
  standins::GetScript().clientWidth = 64;
  standins::GetScript().clientHeight = 48;
  standins::GetScript().events = {standins::Event::Tick, standins::Event::Tick, standins::Event::Tick};
  // The form takes its seed from the clock during the run, so the clock is read on both sides; if
  // the second changes from 100 to 101 meanwhile, either seed may be the right one.
  const std::uint32_t seedBefore = engine::SecondsSinceLocalMidnight();
  FrmFire form;
  platform::Run(form);
  const std::uint32_t seedAfter = engine::SecondsSinceLocalMidnight();

  engine::ColorTable table{};
  engine::CreateColorTable(table, DibColour);
  const auto framesFrom = [&](std::uint32_t seed) {
    engine::FireHeatField heat = engine::MakeFireHeatField(64, 48);
    engine::RandomSource random(seed);
    // Starts at zero because the sweep never writes the border, which must compare equal as black.
    std::vector<std::int32_t> pixels(64 * 48, 0);
    std::vector<std::vector<std::uint32_t>> frames;
    for (int frame = 0; frame < 3; ++frame) {
      // Field, random source and pixels carry over between frames, so the order of these three
      // steps decides which draw lands where.
      engine::SeedBottomRows(heat, random);
      engine::ScatterSparks(heat, random);
      engine::reference::PropagateAndMap(heat, table, {reinterpret_cast<std::byte*>(pixels.data()), 64 * 4});
      // Copies the pixels, since the next frame overwrites them.
      frames.emplace_back(pixels.begin(), pixels.end());
    }
    return frames;
  };
  std::vector<std::vector<std::uint32_t>> drawn;
  for (const standins::DibDraw& dib : standins::DibDraws()) {
    drawn.push_back(dib.pixels);
  }
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_TRUE(drawn == framesFrom(seedBefore) || drawn == framesFrom(seedAfter));

  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The sweep covers columns 1 to 62 and rows 1 to 45, which leaves one column at each side,
      // the top row and the bottom two.
      if (x == 0 || x == 63 || y == 0 || y >= 46) {
        EXPECT_EQ(drawn.back()[static_cast<std::size_t>(y * 64 + x)], 0u) << x << ", " << y;
      }
    }
  }
}

// Only a double-click closes the window; clicks and keys do nothing.
TEST_F(FrmFireTest, ClosesOnADoubleClickOnly) {
  using standins::Event;
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::size_t framesDrawn;
  };
  // Ticks after the double-click must draw nothing, so three ticks around one give a single frame.
  for (const Case& c : {Case{"click", {Event::Click, Event::Tick, Event::Click, Event::Tick}, 2},
                        Case{"key", {Event::KeyDown, Event::Tick}, 1},
                        Case{"double-click", {Event::Tick, Event::DblClick, Event::Tick, Event::Tick}, 1},
                        Case{"double-click first", {Event::DblClick, Event::Tick}, 0}}) {
    standins::Reset();
    standins::GetScript().events = c.events;
    FrmFire form;
    EXPECT_EQ(platform::Run(form), 0) << c.name;
    EXPECT_EQ(standins::DibDraws().size(), c.framesDrawn) << c.name;
    // This holds for the click and key cases too, so the form must also be unloaded once the
    // events run out.
    EXPECT_FALSE(form.IsLoaded()) << c.name;
  }
}

}  // namespace
