// frmFire against the recording stand-ins: what it calls, in which order and
// with which arguments, at load, on each tick, on a click and at unload.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/emberlux/window_fixture.h"

using Strings = std::vector<std::string>;

namespace {

// The whole call log of a successful load with a 494 x 368 client area. It is compared as a list,
// so an extra, missing or reordered call fails the test.
const Strings kLoadCalls = {
    "GdiplusStartup(input{1, null, 0, 0}, output null)",
    "GdipCreateFromHDC(hdc)",
    "GdipCreateBitmapFromGraphics(494, 368, graphics1)",
    "GdipGetImageHeight(bitmap1)",
    "GdipGetImageWidth(bitmap1)",
    "Show()",
};

// The bitmap and the graphics go before GdiplusShutdown, since GDI+ objects must be released while
// GDI+ is still running.
const Strings kUnloadCalls = {
    "Unload()",
    "GdipDisposeImage(bitmap1)",
    "GdipDeleteGraphics(graphics1)",
    "GdiplusShutdown(token)",
};

}  // namespace

TEST_F(WindowTest, DesignTimePropertiesAreThoseOfTheGdiplusWindow) {
  const platform::FormProperties properties = frmFire::DesignProperties();
  EXPECT_EQ(properties.caption, L"Emberlux Press key to quit");
  // At 15 twips to a pixel, 7410 x 5520 is the 494 x 368 that kLoadCalls expects for the bitmap.
  EXPECT_EQ(properties.clientWidthTwips, 7410);
  EXPECT_EQ(properties.clientHeightTwips, 5520);
  EXPECT_EQ(properties.borderStyle, platform::BorderStyle::FixedSingle);
  EXPECT_FALSE(properties.controlBox);
  EXPECT_FALSE(properties.minButton);
  EXPECT_FALSE(properties.maxButton);
  EXPECT_EQ(properties.backColor, 0x80000012u);
  EXPECT_TRUE(properties.showInTaskbar);
  EXPECT_TRUE(properties.centreOnScreen);
  EXPECT_EQ(properties.icon, nullptr);
  EXPECT_EQ(properties.timer1Interval, 25u);
}

TEST_F(WindowTest, LoadStartsGdiplusAndCreatesGraphicsThenBitmapThenShows) {
  Load();
  EXPECT_EQ(Calls(), kLoadCalls);
  EXPECT_TRUE(standins::GdiplusRunning());
  EXPECT_TRUE(form->IsLoaded());
}

TEST_F(WindowTest, LoadSizesTheBitmapFromTheClientArea) {
  // Set before Load, because the bitmap takes its size from the client area at that point.
  script().clientWidth = 640;
  script().clientHeight = 480;
  Load();
  ASSERT_GE(Calls().size(), 3u);
  EXPECT_EQ(Calls()[2], "GdipCreateBitmapFromGraphics(640, 480, graphics1)");
  // Empties the log so that the tick's calls count from 0: the first tick reading is [0], the lock
  // [1], the unlock [2] and the draw [3].
  standins::ClearCalls();
  form->Timer1_Timer();
  EXPECT_EQ(Calls()[1], "GdipBitmapLockBits(bitmap1, {0, 0, 640, 480}, 2, 0x26200a)");
  EXPECT_EQ(Calls()[3], "GdipDrawImageRect(graphics1, bitmap1, 0, 0, 640, 480)");
}

TEST_F(WindowTest, AFrameLocksSweepsUnlocksDrawsAndShowsItsDuration) {
  Load();
  standins::ClearCalls();
  // The two readings the frame takes, one before the lock and one after the draw: 5016 - 5000
  // gives the caption 16.
  script().ticks = {5000, 5016};
  form->Timer1_Timer();
  const Strings frame = {
      "GetTickCount() -> 5000",
      "GdipBitmapLockBits(bitmap1, {0, 0, 494, 368}, 2, 0x26200a)",
      "GdipBitmapUnlockBits(bitmap1, lockdata)",
      "GdipDrawImageRect(graphics1, bitmap1, 0, 0, 494, 368)",
      "GetTickCount() -> 5016",
      "SetWindowTextW(hwnd, \"16\")",
  };
  EXPECT_EQ(Calls(), frame);
  ASSERT_EQ(standins::DrawnFrames().size(), 1u);
  // A lock left behind would keep the next frame from locking the bitmap again.
  EXPECT_FALSE(standins::BitmapNumber(1)->locked);
}

TEST_F(WindowTest, EveryTickMakesOneFrame) {
  Load();
  for (int i = 0; i < 5; ++i) {
    form->Timer1_Timer();
  }
  EXPECT_EQ(standins::DrawnFrames().size(), 5u);
  EXPECT_EQ(standins::Captions().size(), 5u);
}

TEST_F(WindowTest, AClickUnloadsAndReleasesInReverseOrderOfCreation) {
  Load();
  form->Timer1_Timer();
  standins::ClearCalls();
  form->Form_Click();
  EXPECT_EQ(Calls(), kUnloadCalls);
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_FALSE(standins::GdiplusRunning());
}

TEST_F(WindowTest, KeysAndDoubleClicksDoNothing) {
  Load();
  standins::ClearCalls();
  for (const int key : {0x0D, 0x1B, 0x20, 0x51, 0x70}) {
    form->Form_KeyDown(key);
  }
  form->Form_DblClick();
  // An empty log shows that neither the keys nor the double-click led to a GDI+ call or an Unload.
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(form->IsLoaded());
}

TEST_F(WindowTest, TicksAfterUnloadDoNothing) {
  Load();
  form->Form_Click();
  standins::ClearCalls();
  form->Timer1_Timer();
  // Not even the tick count may be read, so the tick has to return before it starts a frame.
  EXPECT_TRUE(Calls().empty());
}

TEST_F(WindowTest, RunLoadsTicksAndEndsOnAClick) {
  // Two frames are expected: the KeyDown between the first two ticks changes nothing, and the last
  // tick comes after the click has unloaded the form.
  script().events = {standins::Event::Tick, standins::Event::KeyDown, standins::Event::Tick,
                     standins::Event::Click, standins::Event::Tick};
  form = std::make_unique<frmFire>();
  EXPECT_EQ(platform::Run(*form), 0);
  EXPECT_EQ(standins::DrawnFrames().size(), 2u);
  const Strings& calls = standins::Calls();
  // Without this check a short log would put the start of the tail below before begin(). Only the
  // tail is compared, as the calls of load and of the frames come first.
  ASSERT_GE(calls.size(), kUnloadCalls.size());
  EXPECT_EQ(Strings(calls.end() - static_cast<std::ptrdiff_t>(kUnloadCalls.size()), calls.end()), kUnloadCalls);
}

// The start-up failure path, for several failing statuses.
class StartupFailureTest : public WindowTest, public ::testing::WithParamInterface<GDIPlusAPI::GpStatus> {};

TEST_P(StartupFailureTest, ShowsTheBoxThenUnloadsWithoutCreatingAnything) {
  script().startupStatus = GetParam();
  Strings callsWhileOpen;
  // Stands for a timer tick that arrives while the box is open. Only the calls logged past
  // `before` are kept, and there must be none.
  script().whileMessageBoxOpen = [&] {
    const std::size_t before = standins::Calls().size();
    form->Timer1_Timer();
    callsWhileOpen.assign(standins::Calls().begin() + static_cast<std::ptrdiff_t>(before), standins::Calls().end());
  };
  Load();
  // Unlike kUnloadCalls this has no GdiplusShutdown: the startup failed, so there is nothing to
  // shut down. 0x10 is MB_OK | MB_ICONSTOP.
  const Strings expected = {
      "GdiplusStartup(input{1, null, 0, 0}, output null)",
      "MessageBoxW(hwnd, \"Error loading GDI+!\", \"Emberlux\", 0x10)",
      "MessageBoxW returned",
      "Unload()",
  };
  EXPECT_EQ(Calls(), expected);
  EXPECT_TRUE(callsWhileOpen.empty()) << "a tick while the box was open made calls";
  ASSERT_EQ(standins::MessageBoxes().size(), 1u);
  EXPECT_EQ(standins::MessageBoxes()[0].type, MB_OK | MB_ICONSTOP);
  EXPECT_EQ(standins::MessageBoxes()[0].hwnd, form->hWnd());
  EXPECT_FALSE(form->IsLoaded());

  standins::ClearCalls();
  form->Timer1_Timer();
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(standins::DrawnFrames().empty());
  EXPECT_TRUE(standins::Captions().empty());
}

// Each status must lead to the same calls, so the form may not treat one kind of failure
// differently from another.
INSTANTIATE_TEST_SUITE_P(Statuses, StartupFailureTest,
                         ::testing::Values(GDIPlusAPI::GenericError, GDIPlusAPI::InvalidParameter,
                                           GDIPlusAPI::OutOfMemory, GDIPlusAPI::UnsupportedGdiplusVersion,
                                           GDIPlusAPI::Win32Error));

// The caption: the wrapping 32-bit difference of the two tick readings.
struct CaptionCase {
  DWORD t0;
  DWORD t1;
  const wchar_t* caption;
};

class CaptionTest : public WindowTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, ShowsTheSignedDifferenceOfTheTwoReadings) {
  Load();
  script().ticks = {GetParam().t0, GetParam().t1};
  form->Timer1_Timer();
  ASSERT_EQ(standins::Captions().size(), 1u);
  EXPECT_EQ(standins::Captions()[0], GetParam().caption);
}

// The subtraction wraps at 32 bits and the result is read as signed: 0x10 - 0xFFFFFFF0 is 0x20,
// shown as 32 although the counter wrapped; 0x80000005 - 0x7FFFFFF0 is 0x15, or 21; 5 - 10 is
// 0xFFFFFFFB, or -5.
INSTANTIATE_TEST_SUITE_P(Readings, CaptionTest,
                         ::testing::Values(CaptionCase{1000, 1000, L"0"}, CaptionCase{1000, 1016, L"16"},
                                           CaptionCase{0xFFFFFFF0u, 0x00000010u, L"32"},
                                           CaptionCase{0xFFFFFFFFu, 0x00000000u, L"1"},
                                           CaptionCase{0x7FFFFFF0u, 0x80000005u, L"21"},
                                           CaptionCase{10, 5, L"-5"}));
