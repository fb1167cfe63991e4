// What frmFire writes into its bitmap: the engine's frames for the seed it
// took, at whatever stride the lock reports, and nothing when the lock fails
// or does not cover the field.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/emberlux/reference_fire.h"
#include "tests/emberlux/window_fixture.h"

namespace {

// Tries at getting a load whose two clock readings agree. A try is wasted when the seconds value
// ticks over while the window loads.
constexpr int kAttempts = 5;

}  // namespace

class PixelTest : public WindowTest {
 protected:
  // Loads the window, reading the time of day around the load: when both
  // readings agree the window seeded its source with that value.
  std::uint32_t LoadWithKnownSeed() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      // Must be read before Load(): the window's own reading then falls between this one and the
      // one below, so two equal values pin down the seed.
      const std::uint32_t before = engine::SecondsSinceLocalMidnight();
      Load();
      if (engine::SecondsSinceLocalMidnight() == before) {
        // The window's bitmap is the newest: a retried load made one per attempt.
        while (standins::BitmapNumber(bitmap_ + 1) != nullptr) ++bitmap_;
        return before;
      }
      // Drops the window seeded with an unknown value, so the next attempt loads afresh.
      form.reset();
    }
    ADD_FAILURE() << "the time of day kept changing during the load";
    return 0;
  }

  // Dereferences the lookup unchecked, so bitmap_ has to name a bitmap that exists. That holds
  // after a successful LoadWithKnownSeed.
  standins::Bitmap& Bitmap() { return *standins::BitmapNumber(bitmap_); }
  // Its name in the recorded calls.
  std::string BitmapName() const { return "bitmap" + std::to_string(bitmap_); }

  // The W x H frame is what the reference computes, every guard and padding
  // byte of the bitmap is intact, and the never-written border is 0.
  void ExpectBitmapHolds(const ReferenceFire& reference) {
    // Comparing inside EXPECT_TRUE instead of EXPECT_EQ keeps a mismatch from printing both pixel
    // vectors, 181,792 values apiece at 494 x 368.
    EXPECT_TRUE(Bitmap().GuardsIntact()) << "a write landed outside the rows of the bitmap";
    EXPECT_TRUE(Bitmap().Pixels() == reference.Pixels()) << "the bitmap differs from the engine's frame";
  }

 private:
  // Bitmaps are numbered from 1. LoadWithKnownSeed moves this on when a retry has made more of
  // them.
  int bitmap_ = 1;
};

// Client sizes: the design size, small ones, and ones larger than the design
// grid of 501 x 401 cells.
struct Size {
  int width;
  int height;
};

class FrameSizeTest : public PixelTest, public ::testing::WithParamInterface<Size> {};

TEST_P(FrameSizeTest, EveryDrawnFrameIsTheEnginesFrameForTheSeed) {
  // The size is scripted before the load, and the reference gets the same numbers, so both run on
  // equal fields.
  script().clientWidth = GetParam().width;
  script().clientHeight = GetParam().height;
  const std::uint32_t seed = LoadWithKnownSeed();
  ReferenceFire reference(seed, GetParam().width, GetParam().height);
  for (int frame = 0; frame < 6; ++frame) {
    form->Timer1_Timer();
    reference.Step();
    // A tick must add exactly one drawn frame. The assertion also stops the test before back()
    // could be called on an empty list.
    ASSERT_EQ(standins::DrawnFrames().size(), static_cast<std::size_t>(frame + 1));
    EXPECT_TRUE(standins::DrawnFrames().back() == reference.Pixels()) << "frame " << frame + 1;
  }
  // Checked once, after the last tick: bitmap and reference have both been through all six steps
  // by then.
  ExpectBitmapHolds(reference);
}

// 500x401 still fits the grid and 501x402 is one row taller than it. 800x600 exceeds it both ways
// and 1200x90 in width alone.
INSTANTIATE_TEST_SUITE_P(ClientSizes, FrameSizeTest,
                         ::testing::Values(Size{494, 368}, Size{3, 5}, Size{40, 30}, Size{500, 401}, Size{501, 402},
                                           Size{800, 600}, Size{1200, 90}),
                         [](const auto& testInfo) {
                           return std::to_string(testInfo.param.width) + "x" + std::to_string(testInfo.param.height);
                         });

class WideStrideTest : public PixelTest, public ::testing::WithParamInterface<int> {};

TEST_P(WideStrideTest, EveryRowLandsAtTheReportedStrideAndNothingPastTheWidth) {
  script().extraStrideBytes = GetParam();
  const std::uint32_t seed = LoadWithKnownSeed();
  // Confirms that the script took effect before the stride is relied on: with 4 extra bytes a row
  // takes 1976 + 4 = 1980.
  ASSERT_EQ(Bitmap().stride, 4 * 494 + GetParam());
  ReferenceFire reference(seed, 494, 368);
  for (int frame = 0; frame < 4; ++frame) {
    form->Timer1_Timer();
    reference.Step();
  }
  ExpectBitmapHolds(reference);
}

// Multiples of 4 keep rows aligned to whole pixels. 2048 makes the padding longer than the 1976
// bytes of pixels in a row.
INSTANTIATE_TEST_SUITE_P(ExtraBytes, WideStrideTest, ::testing::Values(4, 12, 100, 2048));

class FailedLockTest : public PixelTest, public ::testing::WithParamInterface<GDIPlusAPI::GpStatus> {};

TEST_P(FailedLockTest, SkipsTheSweepAndTheDrawAndCarriesOnAfterwards) {
  const std::uint32_t seed = LoadWithKnownSeed();
  ReferenceFire reference(seed, 494, 368);
  // One good frame first, so the bitmap has content that the failed tick could visibly disturb.
  form->Timer1_Timer();
  reference.Step();
  const std::vector<std::byte> before = Bitmap().storage;

  // The failure is scripted after the load and the first tick, so it hits just the next one.
  // Clearing the calls makes the log below start at that tick.
  script().lockStatus = GetParam();
  script().ticks = {700, 703};
  standins::ClearCalls();
  form->Timer1_Timer();
  // Steps the reference without a sweep too. If the engine and the reference disagreed about what
  // a skipped tick leaves behind, the final comparison would fail.
  reference.Step(false);
  // The whole log of the tick, in order: no unlock follows a lock that failed, and nothing is
  // drawn. The title is still set, to 703 - 700 = 3.
  const std::vector<std::string> frame = {
      "GetTickCount() -> 700",
      "GdipBitmapLockBits(" + BitmapName() + ", {0, 0, 494, 368}, 2, 0x26200a)",
      "GetTickCount() -> 703",
      "SetWindowTextW(hwnd, \"3\")",
  };
  EXPECT_EQ(Calls(), frame);
  EXPECT_TRUE(Bitmap().storage == before) << "the bitmap changed without a lock";
  // Has to stop the test when null, because the next lines dereference it.
  ASSERT_NE(standins::PoisonBuffer(), nullptr);
  EXPECT_TRUE(standins::PoisonBuffer()->GuardsIntact());
  EXPECT_TRUE(standins::PoisonBuffer()->Pixels() == std::vector<std::uint32_t>(494 * 368, 0))
      << "the sweep wrote through the data of a failed lock";

  // With the lock working again, the third tick draws the second frame: the failed tick in between
  // added none.
  script().lockStatus = GDIPlusAPI::Ok;
  form->Timer1_Timer();
  reference.Step();
  EXPECT_EQ(standins::DrawnFrames().size(), 2u);
  ExpectBitmapHolds(reference);
}

INSTANTIATE_TEST_SUITE_P(Statuses, FailedLockTest,
                         ::testing::Values(GDIPlusAPI::GenericError, GDIPlusAPI::InvalidParameter,
                                           GDIPlusAPI::WrongState, GDIPlusAPI::ObjectBusy,
                                           GDIPlusAPI::GdiplusNotInitialized));

// Locks that succeed but hand out less than the field needs.
struct ShortLock {
  // Becomes the suffix of the test's name, so it must be unique and free of spaces.
  const char* name;
  // A plain function pointer, so the lambdas given below cannot capture anything.
  void (*apply)(standins::Script&);
};

class ShortLockTest : public PixelTest, public ::testing::WithParamInterface<ShortLock> {};

TEST_P(ShortLockTest, UnlocksWithoutSweepingOrDrawing) {
  // The seed is ignored, since no sweep is expected. The call is still needed to point bitmap_ at
  // the window's bitmap.
  LoadWithKnownSeed();
  GetParam().apply(script());
  script().ticks = {40, 40};
  standins::ClearCalls();
  form->Timer1_Timer();
  // Unlike a failed lock, this one succeeded and so has to be paired with an unlock, though
  // nothing is swept or drawn. The title shows 40 - 40 = 0.
  const std::vector<std::string> frame = {
      "GetTickCount() -> 40",
      "GdipBitmapLockBits(" + BitmapName() + ", {0, 0, 494, 368}, 2, 0x26200a)",
      "GdipBitmapUnlockBits(" + BitmapName() + ", lockdata)",
      "GetTickCount() -> 40",
      "SetWindowTextW(hwnd, \"0\")",
  };
  EXPECT_EQ(Calls(), frame);
  // This was the window's first tick, so a bitmap nobody wrote to is still zero throughout.
  EXPECT_TRUE(Bitmap().Pixels() == std::vector<std::uint32_t>(494 * 368, 0));
  EXPECT_TRUE(Bitmap().GuardsIntact());
}

// 493 is one column short of the field's 494, the smallest shortfall in width. The others cut the
// height to one row, withhold the buffer, or report an empty area.
INSTANTIATE_TEST_SUITE_P(
    Reports, ShortLockTest,
    ::testing::Values(ShortLock{"NarrowerThanTheField", [](standins::Script& s) { s.lockReportsWidth = 493; }},
                      ShortLock{"LowerThanTheField", [](standins::Script& s) { s.lockReportsHeight = 1; }},
                      ShortLock{"NoBuffer", [](standins::Script& s) { s.lockReportsNullScan0 = true; }},
                      ShortLock{"NoRows", [](standins::Script& s) {
                                  s.lockReportsWidth = 0;
                                  s.lockReportsHeight = 0;
                                }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

#ifdef FIRE_RENDER_PATH
// The frames also equal those of the headless renderer for the same seed.
TEST_F(PixelTest, FramesEqualFireRenderForTheSameSeed) {
  const std::uint32_t seed = LoadWithKnownSeed();
  constexpr int kFrames = 7;
  for (int frame = 0; frame < kFrames; ++frame) {
    form->Timer1_Timer();
  }
  const std::string raw = ::testing::TempDir() + "emberlux_frames_" + std::to_string(seed) + ".raw";
  // Size and frame count must match what the window did above, or the two runs would not be
  // comparable.
  const std::string command = std::string(FIRE_RENDER_PATH) + " --variant emberlux --size 494x368 --frames " +
                              std::to_string(kFrames) + " --seed " + std::to_string(seed) + " --raw-pixels " + raw;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream file(raw, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Removed before the size check, so a failure there does not leave the file behind.
  std::remove(raw.c_str());
  const std::vector<std::uint32_t>& drawn = standins::DrawnFrames().back();
  // The raw file holds a single frame, the last: 494 * 368 * 4 = 727,168 bytes.
  ASSERT_EQ(bytes.size(), drawn.size() * 4);
  std::vector<std::uint32_t> rendered(drawn.size());
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    // Goes through unsigned char because a signed char of 0x80 would widen to 0xFFFFFF80 and spoil
    // the other bytes. Bytes 56 34 12 FF combine, lowest first, to 0xFF123456.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 * i + k])); };
    rendered[i] = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
  }
  EXPECT_TRUE(rendered == drawn) << "the last drawn frame differs from fire-render's";
}
#endif
