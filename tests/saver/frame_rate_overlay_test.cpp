// --fps: the frame rate in the bottom-left corner of the saver's own pixels,
// as FrmSaver hands them to SetDIBitsToDevice (the recording stand-ins, with
// scripted tick counts), read back letter by letter; the rate it counts;
// the box clipped to small fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/random_source.h"
#include "fire/dib_colour.h"
#include "saver/FrmSaver.h"
#include "tests/saver/fire_frames.h"
#include "saver/frame_rate_overlay.h"
#include "tests/standins/standins.h"

namespace {

using platform::Placement;

// The letters as a person reads them, 5 x 7, drawn at twice the size.
const std::map<char, std::vector<std::string>> kLetters{
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
};
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr int kBoxHeight = 22;  // 7 rows at twice the size, 4 pixels above and below

int BoxWidth(const std::string& text) { return 4 + static_cast<int>(text.size()) * 12 - 2 + 4; }

// Whether the bottom-left corner of `pixels` shows `text`: a black box,
// white letters 4 pixels in from its edges, 12 pixels apart.
::testing::AssertionResult ShowsText(const std::vector<std::uint32_t>& pixels, int width, int height,
                                     const std::string& text) {
  const int top = height - kBoxHeight;
  for (int y = top; y < height; ++y) {
    for (int x = 0; x < BoxWidth(text); ++x) {
      bool lit = false;
      const int column = (x - 4) % 12 / 2;
      const int letter = (x - 4) / 12;
      const int row = (y - top - 4) / 2;
      if (x >= 4 && y >= top + 4 && row < 7 && (x - 4) % 12 < 10 && letter < static_cast<int>(text.size())) {
        lit = kLetters.at(text[static_cast<std::size_t>(letter)])[static_cast<std::size_t>(row)]
                       [static_cast<std::size_t>(column)] == '#';
      }
      const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * width + x)];
      if (pixel != (lit ? kWhite : 0u)) {
        return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is 0x" << std::hex << pixel
                                             << " where \"" << text << "\" has " << (lit ? "white" : "black");
      }
    }
  }
  return ::testing::AssertionSuccess();
}

using saver_test::FireFrame;

class FrameRateTest : public testing::Test {
 protected:
  void SetUp() override { standins::Reset(); }
  void TearDown() override { standins::Reset(); }
};

// Ticks 25 ms apart: "FPS:" for the first second, then "FPS: 40.0", and the
// fire itself unchanged outside the box.
TEST_F(FrameRateTest, ShowsTheRateOfTheLastSecondInTheBottomLeftCornerOverTheFire) {
  constexpr int kWidth = 160;
  constexpr int kHeight = 120;
  constexpr int kFrames = 45;
  auto& script = standins::GetScript();
  script.clientWidth = kWidth;
  script.clientHeight = kHeight;
  script.events.assign(kFrames, standins::Event::Tick);
  for (DWORD i = 0; i < kFrames; ++i) script.ticks.push_back(7000 + 25 * i);
  const std::uint32_t before = engine::SecondsSinceLocalMidnight();
  FrmSaver form(FrmSaverProperties(Placement::Window), true);
  ASSERT_EQ(platform::Run(form), 0);
  const std::uint32_t after = engine::SecondsSinceLocalMidnight();

  const auto& draws = standins::DibDraws();
  ASSERT_EQ(draws.size(), static_cast<std::size_t>(kFrames));
  for (int frame = 1; frame <= kFrames; ++frame) {
    // The 41st frame is the first a whole second after the first.
    const std::string text = frame <= 40 ? "FPS:" : "FPS: 40.0";
    const standins::DibDraw& draw = draws[static_cast<std::size_t>(frame - 1)];
    EXPECT_TRUE(ShowsText(draw.pixels, kWidth, kHeight, text)) << frame;
    // The rows put reach up to the box's top, also while the heat is lower.
    EXPECT_LE(draw.yDest, kHeight - kBoxHeight) << frame;
    EXPECT_EQ(draw.yDest + static_cast<int>(draw.height), kHeight) << frame;
  }
  // Outside the box: frame 45 of Fire's fire.
  const std::string text = "FPS: 40.0";
  bool found = false;
  for (std::uint32_t seed = before; !found && seed != after + 1; seed = (seed + 1) % 86400) {
    std::vector<std::uint32_t> expected = FireFrame(kWidth, kHeight, seed, kFrames);
    std::vector<std::uint32_t> drawn = draws.back().pixels;
    for (int y = kHeight - kBoxHeight; y < kHeight; ++y) {
      for (int x = 0; x < BoxWidth(text); ++x) expected[static_cast<std::size_t>(y * kWidth + x)] = 0;
      for (int x = 0; x < BoxWidth(text); ++x) drawn[static_cast<std::size_t>(y * kWidth + x)] = 0;
    }
    found = drawn == expected;
  }
  EXPECT_TRUE(found) << "outside the box the picture is not Fire's frame";
}

TEST(FrameRateOverlay, CountsTheFramesOfEachWholeSecond) {
  struct Case {
    const char* name;
    std::uint32_t first;
    std::uint32_t step;
    int frames;  // after the first
    std::string text;
  };
  const std::vector<Case> cases{
      {"no frame yet after the first", 5, 25, 0, "FPS:"},
      {"not yet a second", 0, 25, 39, "FPS:"},
      {"25 ms apart", 0, 25, 40, "FPS: 40.0"},
      {"30 ms apart", 100, 30, 34, "FPS: 33.3"},
      {"10 ms apart", 0, 10, 100, "FPS: 100.0"},
      {"1 ms apart", 0, 1, 1000, "FPS: 1000.0"},
      {"across the tick count's wrap", 0xFFFFFF00u, 25, 40, "FPS: 40.0"},
      {"one frame in 1.5 s", 0, 1500, 1, "FPS: 0.7"},
      {"a second time round", 0, 40, 50, "FPS: 25.0"},
  };
  for (const Case& c : cases) {
    saver::FrameRateOverlay overlay;
    overlay.Count(c.first);
    for (int i = 1; i <= c.frames; ++i) overlay.Count(c.first + static_cast<std::uint32_t>(i) * c.step);
    EXPECT_EQ(overlay.Text(), c.text) << c.name;
  }
}

// A field smaller than the box: the box fills what there is, and nothing is
// written beyond the field's own pixels.
TEST(FrameRateOverlay, StaysInsideFieldsSmallerThanTheBox) {
  constexpr std::uint32_t kGuard = 0xA5A5A5A5;
  struct Size {
    int width;
    int height;
  };
  for (const Size size : {Size{3, 5}, Size{50, 10}, Size{200, 12}, Size{40, 100}, Size{113, 22}}) {
    const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    std::vector<std::int32_t> memory(count + 64, static_cast<std::int32_t>(kGuard));
    std::int32_t* pixels = memory.data() + 32;
    for (std::size_t i = 0; i < count; ++i) pixels[i] = 0x123456;
    saver::DrawFrameRate(pixels, size.width, size.height, "FPS: 1000.0");
    for (std::size_t i = 0; i < 32; ++i) {
      EXPECT_EQ(static_cast<std::uint32_t>(memory[i]), kGuard) << size.width << " x " << size.height;
      EXPECT_EQ(static_cast<std::uint32_t>(memory[32 + count + i]), kGuard) << size.width << " x " << size.height;
    }
    // The bottom-left pixel is the box's.
    EXPECT_EQ(pixels[count - static_cast<std::size_t>(size.width)], 0) << size.width << " x " << size.height;
    // What shows is the box's bottom rows, letters and all, as in a field
    // tall enough for the whole box.
    const int tall = std::max(size.height, saver::FrameRateBoxHeight());
    std::vector<std::int32_t> whole(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(tall), 0x123456);
    saver::DrawFrameRate(whole.data(), size.width, tall, "FPS: 1000.0");
    const auto offset = static_cast<std::size_t>(tall - size.height) * static_cast<std::size_t>(size.width);
    int differ = 0;
    for (std::size_t i = 0; i < count; ++i) differ += pixels[i] != whole[offset + i] ? 1 : 0;
    EXPECT_EQ(differ, 0) << size.width << " x " << size.height;
  }
}

TEST(FrmSaverProperties, Timer1TicksAtTheIntervalGiven) {
  for (const unsigned interval : {1u, 10u, 25u, 100u}) {
    EXPECT_EQ(FrmSaverProperties(Placement::Window, 0, interval).timer1Interval, interval);
  }
}

}  // namespace
