// SetDIBitsToDevice on a real SDL window under Xvfb: what lands in the
// window's surface for top-down and bottom-up bitmaps, source rectangles,
// bands of scan lines and clipping, and that unsupported bitmaps draw nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/software/device_context.h"
#include "platform/system.h"
#include "support/x_display.h"
#include "support/xvfb_server.h"

namespace {

using namespace gui_test;

// Marks a pixel nobody has drawn. Its upper half is 0x0012 while Letter gives 0x00AB, so a marker
// and a bitmap pixel cannot be mistaken for each other, and a black pixel that was drawn still
// differs from one left alone.
constexpr std::uint32_t kUntouched = 0x00123456;

// A form that runs `action` once: while loading (on the hidden window), or at
// its first timer tick (once shown), and then closes.
class ProbeForm : public platform::Form {
 public:
  // The tests pass lambdas that capture their locals by reference, so those locals have to live
  // until platform::Run returns; the tests read the results only after that.
  ProbeForm(std::function<void(ProbeForm&)> action, bool whenShown, std::uint32_t backColor = 0)
      : Form(Properties(backColor)), action_(std::move(action)), whenShown_(whenShown) {}

  // With whenShown_ set this does nothing, and the action waits for the timer. Otherwise the
  // action runs before Unload, while the form's device context is still open to draw on.
  void Form_Load() override {
    if (!whenShown_) {
      action_(*this);
      Unload();
    }
  }
  // Unload comes after the action because the on-screen test captures the window from inside the
  // action, so it must still be up then.
  void Timer1_Timer() override {
    action_(*this);
    Unload();
  }

 private:
  // Static because it is called to build the base class, before action_ and whenShown_ are
  // constructed; it must not touch the object.
  static platform::FormProperties Properties(std::uint32_t backColor) {
    platform::FormProperties properties;
    properties.caption = L"probe";
    properties.backColor = backColor;
    return properties;
  }
  std::function<void(ProbeForm&)> action_;
  bool whenShown_;
};

// One X server for the whole program; SDL finds it through DISPLAY.
class XServerEnvironment : public testing::Environment {
 public:
  // Runs before the first test, so the variables are in place before a form opens a window. The
  // server comes first because it supplies the display name, and the last argument of setenv
  // replaces a DISPLAY inherited from the desktop.
  void SetUp() override {
    server = std::make_unique<XvfbServer>();
    setenv("DISPLAY", server->Display().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  // Ends the server once the tests are over instead of leaving it to the destruction of static
  // objects at exit.
  void TearDown() override { server.reset(); }
  // Static so that ShownWindow can open its own connection to the same server. It is null before
  // SetUp and after TearDown.
  static inline std::unique_ptr<XvfbServer> server;
};

// Registered while static objects are initialised, which is before RUN_ALL_TESTS starts.
// GoogleTest takes ownership of the environment and deletes it, so nothing here may.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new XServerEnvironment);

// Bitmap pixels are letters: memory row m, column c of a bitmap w wide holds
// 'A' + m * w + c.
std::uint32_t Letter(char letter) { return 0x00AB0000u | static_cast<std::uint32_t>(letter); }

// Turns a surface pixel into the notation of the expected strings. The whole upper half must
// match, so a stray top byte also gives '?'. No expected string holds a '?', so a wrong colour
// fails the comparison and shows up in the printed row.
char ToChar(std::uint32_t pixel) {
  if (pixel == kUntouched) {
    return '.';
  }
  return (pixel & 0xFFFF0000u) == 0x00AB0000u ? static_cast<char>(pixel & 0xFF) : '?';
}

// One row of the table below, filled by position, so the order of the fields matters. From xDest
// to scanLines they go to SetDIBitsToDevice unchanged. TopDownBandOfScanLines, for example, is a 3
// x -4 bitmap drawn at 0, 0 as 3 x 4 from source 0, 0, with startScan 1 and 2 lines, and should
// return 2.
struct DibCase {
  const char* name;
  LONG biWidth;
  LONG biHeight;
  int xDest;
  int yDest;
  DWORD width;
  DWORD height;
  int xSrc;
  int ySrc;
  UINT startScan;
  UINT scanLines;
  int expectedReturn;
  // The client area from (regionX, regionY) on, one string per row: a
  // letter for a bitmap pixel, '.' for a pixel left alone. Negative region
  // coordinates count from the right or bottom edge.
  int regionX;
  int regionY;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DibCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const DibCase& dib, std::ostream* out) { *out << dib.name; }

class SetDIBitsToDeviceDrawing : public testing::TestWithParam<DibCase> {};

TEST_P(SetDIBitsToDeviceDrawing, PutsTheExpectedPixelsIntoTheWindowSurface) {
  const DibCase& dib = GetParam();
  // A negative biHeight means a top-down bitmap; the number of rows is its magnitude.
  const int rows = dib.biHeight < 0 ? -dib.biHeight : dib.biHeight;
  // The bits hold the supplied scan lines only, in memory order.
  std::vector<std::uint32_t> bits;
  // Letters are made for the full height even when a case supplies a band. The band is read from
  // the start of the buffer: with startScan 1 and 2 lines, "ABC" and "DEF" are expected, so a call
  // that skipped ahead by startScan would show "GHI".
  for (int m = 0; m < rows; ++m) {
    for (int c = 0; c < dib.biWidth; ++c) {
      bits.push_back(Letter(static_cast<char>('A' + m * dib.biWidth + c)));
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = dib.biWidth;
  info.bmiHeader.biHeight = dib.biHeight;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a row is biWidth * 4 bytes, already a multiple of four, so the rows in the vector
  // need no padding.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  // No case expects -1, so an action that did not run fails the check on the return value.
  int returned = -1;
  std::vector<std::string> seen;
  ProbeForm form(
      [&](ProbeForm& self) {
        HDC dc = self.hDC();
        // The whole surface gets the marker first, so whatever differs from it afterwards was put
        // there by the call under test.
        for (int y = 0; y < dc->height; ++y) {
          std::fill_n(dc->Row(y), dc->width, kUntouched);
        }
        returned = SetDIBitsToDevice(dc, dib.xDest, dib.yDest, dib.width, dib.height, dib.xSrc, dib.ySrc,
                                     dib.startScan, dib.scanLines, bits.data(), &info, DIB_RGB_COLORS);
        // Resolves a region given from the right or bottom edge. ClippedAtTheBottomRight uses -3,
        // -2: on a 494 x 368 client the region starts at 491, 366, so the 'A' drawn at 492, 367 is
        // the second character of the second row.
        const int left = dib.regionX < 0 ? dc->width + dib.regionX : dib.regionX;
        const int top = dib.regionY < 0 ? dc->height + dib.regionY : dib.regionY;
        // The expected strings set the size of the area compared, and it must lie inside the
        // surface, as nothing checks the bounds here. Pixels outside it go unseen: in
        // SourceRectangleClippedToTheBitmap the 9 rows of the rectangle put the two scan lines on
        // rows 7 and 8, below the 6 rows compared.
        for (std::size_t row = 0; row < dib.expected.size(); ++row) {
          std::string line;
          for (std::size_t column = 0; column < dib.expected[row].size(); ++column) {
            line.push_back(ToChar(dc->Row(top + static_cast<int>(row))[left + static_cast<int>(column)]));
          }
          seen.push_back(line);
        }
      },
      false);
  ASSERT_EQ(platform::Run(form), 0);
  // The return value is not the number of rows that became visible. ClippedAtTheTopLeft shows one
  // row and WhollyOutsideDrawsNothing none, yet both return 2. Ten scan lines for a bitmap of two
  // give 0 top-down but 2 bottom-up.
  EXPECT_EQ(returned, dib.expectedReturn);
  EXPECT_EQ(seen, dib.expected);
}

// A 3 x 2 bitmap: memory rows "ABC" and "DEF". A 3 x 4 one: "ABC" ... "JKL".
// Every case but the last two as Windows' own SetDIBitsToDevice drew it
// under Wine 8.0 (into a 6 x 6 DIB section), return value included: scan
// lines count up from the bottom of a top-down bitmap too, and a source
// rectangle's ySrc is its lower edge.
INSTANTIATE_TEST_SUITE_P(
    Window, SetDIBitsToDeviceDrawing,
    testing::Values(
        DibCase{"TopDownKeepsMemoryOrder", 3, -2, 1, 1, 3, 2, 0, 0, 0, 2, 2, 0, 0, {"......", ".ABC..", ".DEF..", "......", "......", "......"}},
        DibCase{"BottomUpPutsTheFirstRowAtTheBottom", 3, 2, 1, 1, 3, 2, 0, 0, 0, 2, 2, 0, 0, {"......", ".DEF..", ".ABC..", "......", "......", "......"}},
        DibCase{"TopDownSourceRectangle", 3, -2, 0, 0, 2, 1, 1, 1, 0, 2, 2, 0, 0, {"BC....", "......", "......", "......", "......", "......"}},
        DibCase{"TopDownSourceRectangleLow", 3, -2, 0, 0, 2, 1, 1, 0, 0, 2, 2, 0, 0, {"EF....", "......", "......", "......", "......", "......"}},
        DibCase{"BottomUpSourceRectangleFromTheBottom", 3, 2, 0, 0, 2, 1, 1, 0, 0, 2, 1, 0, 0, {"BC....", "......", "......", "......", "......", "......"}},
        DibCase{"BottomUpUpperSourceRow", 3, 2, 0, 0, 2, 1, 1, 1, 0, 2, 2, 0, 0, {"EF....", "......", "......", "......", "......", "......"}},
        DibCase{"BottomUpBandOfScanLines", 3, 4, 0, 0, 3, 4, 0, 0, 1, 2, 2, 0, 0, {"......", "DEF...", "ABC...", "......", "......", "......"}},
        DibCase{"TopDownBandOfScanLines", 3, -4, 0, 0, 3, 4, 0, 0, 1, 2, 2, 0, 0, {"......", "ABC...", "DEF...", "......", "......", "......"}},
        DibCase{"TopDownBandStart2", 3, -4, 0, 0, 3, 4, 0, 0, 2, 2, 2, 0, 0, {"ABC...", "DEF...", "......", "......", "......", "......"}},
        DibCase{"BottomUpBandStart2", 3, 4, 0, 0, 3, 4, 0, 0, 2, 2, 2, 0, 0, {"DEF...", "ABC...", "......", "......", "......", "......"}},
        DibCase{"MoreScanLinesThanTheBitmapHas", 3, -2, 0, 0, 3, 2, 0, 0, 0, 10, 0, 0, 0, {"......", "......", "......", "......", "......", "......"}},
        DibCase{"MoreScanLinesBottomUp", 3, 2, 0, 0, 3, 2, 0, 0, 0, 10, 2, 0, 0, {"DEF...", "ABC...", "......", "......", "......", "......"}},
        DibCase{"SourceRectangleClippedToTheBitmap", 3, -2, 0, 0, 9, 9, 0, 0, 0, 2, 2, 0, 0, {"......", "......", "......", "......", "......", "......"}},
        DibCase{"SourceClippedBottomUp", 3, 2, 0, 0, 9, 9, 0, 0, 0, 2, 2, 0, 0, {"......", "......", "......", "......", "......", "......"}},
        DibCase{"ClippedAtTheTopLeft", 3, -2, -1, -1, 3, 2, 0, 0, 0, 2, 2, 0, 0, {"EF....", "......", "......", "......", "......", "......"}},
        DibCase{"ClippedBottomUpTopLeft", 3, 2, -1, -1, 3, 2, 0, 0, 0, 2, 2, 0, 0, {"BC....", "......", "......", "......", "......", "......"}},
        DibCase{"StartScanBeyondTheBitmap", 3, -2, 0, 0, 3, 2, 0, 0, 2, 1, 0, 0, 0, {"......", "......", "......", "......", "......", "......"}},
        DibCase{"NoScanLines", 3, -2, 0, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, {"......", "......", "......", "......", "......", "......"}},
        DibCase{"TopDownNegativeYSrc", 3, -4, 0, 0, 3, 3, 0, -1, 0, 4, 4, 0, 0, {"GHI...", "JKL...", "......", "......", "......", "......"}},
        DibCase{"TopDownYSrcBeyond", 3, -4, 0, 0, 3, 3, 0, 2, 0, 4, 4, 0, 0, {"......", "ABC...", "DEF...", "......", "......", "......"}},
        DibCase{"TopDownBandRows2to3", 3, -4, 0, 2, 3, 2, 0, 0, 0, 4, 4, 0, 0, {"......", "......", "GHI...", "JKL...", "......", "......"}},
        DibCase{"TopDownBandRow1to3", 3, -4, 0, 1, 3, 3, 0, 0, 0, 4, 4, 0, 0, {"......", "DEF...", "GHI...", "JKL...", "......", "......"}},
        DibCase{"TopDownBandPartialLines", 3, -4, 0, 0, 3, 4, 0, 0, 0, 2, 2, 0, 0, {"......", "......", "ABC...", "DEF...", "......", "......"}},
        DibCase{"TopDownBandStart1Rect", 3, -4, 0, 1, 3, 2, 0, 1, 1, 2, 2, 0, 0, {"......", "ABC...", "DEF...", "......", "......", "......"}},
        DibCase{"TopDownBandStart1RectLow", 3, -4, 0, 1, 3, 2, 0, 0, 1, 2, 2, 0, 0, {"......", "DEF...", "......", "......", "......", "......"}},
        DibCase{"BottomUpStart1RectLow", 3, 4, 0, 1, 3, 2, 0, 0, 1, 2, 1, 0, 0, {"......", "ABC...", "......", "......", "......", "......"}},
        DibCase{"BottomUpStart1Rect1", 3, 4, 0, 1, 3, 2, 0, 1, 1, 2, 2, 0, 0, {"......", "DEF...", "ABC...", "......", "......", "......"}},
        DibCase{"BottomUpHigh", 3, 4, 0, 0, 3, 2, 0, 3, 0, 4, 4, 0, 0, {"......", "JKL...", "......", "......", "......", "......"}},
        DibCase{"TopDownXSrc", 3, -2, 0, 0, 3, 2, 1, 0, 0, 2, 2, 0, 0, {"BC....", "EF....", "......", "......", "......", "......"}},
        DibCase{"TopDownXSrcNeg", 3, -2, 1, 0, 3, 2, -1, 0, 0, 2, 2, 0, 0, {"..AB..", "..DE..", "......", "......", "......", "......"}},
        DibCase{"TopDownLinesLess", 3, -4, 0, 0, 3, 4, 0, 0, 0, 3, 3, 0, 0, {"......", "ABC...", "DEF...", "GHI...", "......", "......"}},
        DibCase{"BottomUpLinesLess", 3, 4, 0, 0, 3, 4, 0, 0, 0, 3, 3, 0, 0, {"......", "GHI...", "DEF...", "ABC...", "......", "......"}},
        DibCase{"ClippedAtTheBottomRight", 3, -2, 492, 367, 3, 2, 0, 0, 0, 2, 2, -3, -2, {"...", ".AB"}},
        DibCase{"WhollyOutsideDrawsNothing", 3, -2, 600, 0, 3, 2, 0, 0, 0, 2, 2, 0, 0, {"...", "..."}}),
    [](const testing::TestParamInfo<DibCase>& param) { return std::string(param.param.name); });

// Headers and arguments the backend does not draw: 0 and nothing drawn.
struct UnsupportedCase {
  const char* name;
  // Gets the parts of a valid call by reference and breaks one of them. The missing header needs a
  // flag because the BITMAPINFO itself is a local of the test and cannot be made null.
  std::function<void(BITMAPINFO&, UINT& colorUse, const void*& bits, bool& noInfo)> spoil;
};

void PrintTo(const UnsupportedCase& unsupported, std::ostream* out) { *out << unsupported.name; }

class SetDIBitsToDeviceRefusal : public testing::TestWithParam<UnsupportedCase> {};

// Starts from a 4 x 4 top-down bitmap of 32 bits that the other tests show to be a drawable kind,
// so a refusal comes from the one thing the case spoiled.
TEST_P(SetDIBitsToDeviceRefusal, ReturnsZeroAndDrawsNothing) {
  std::vector<std::uint32_t> bits(4 * 4, Letter('A'));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = -4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  UINT colorUse = DIB_RGB_COLORS;
  const void* data = bits.data();
  bool noInfo = false;
  GetParam().spoil(info, colorUse, data, noInfo);

  // Both start at values that fail the checks, so the test cannot pass if the action is skipped.
  int returned = -1;
  bool untouched = false;
  ProbeForm form(
      [&](ProbeForm& self) {
        HDC dc = self.hDC();
        for (int y = 0; y < dc->height; ++y) {
          std::fill_n(dc->Row(y), dc->width, kUntouched);
        }
        // The target rectangle stays 4 x 4 whatever the case did to the header, so the loop below
        // looks exactly where a wrongly accepted bitmap would land.
        returned = SetDIBitsToDevice(dc, 0, 0, 4, 4, 0, 0, 0, 4, data, noInfo ? nullptr : &info, colorUse);
        untouched = true;
        for (int y = 0; y < 4; ++y) {
          for (int x = 0; x < 4; ++x) {
            untouched = untouched && dc->Row(y)[x] == kUntouched;
          }
        }
      },
      false);
  ASSERT_EQ(platform::Run(form), 0);
  EXPECT_EQ(returned, 0);
  EXPECT_TRUE(untouched);
}

INSTANTIATE_TEST_SUITE_P(
    Window, SetDIBitsToDeviceRefusal,
    testing::Values(
        UnsupportedCase{"TwentyFourBits", [](BITMAPINFO& i, UINT&, const void*&, bool&) { i.bmiHeader.biBitCount = 24; }},
        UnsupportedCase{"EightBits", [](BITMAPINFO& i, UINT&, const void*&, bool&) { i.bmiHeader.biBitCount = 8; }},
        UnsupportedCase{"BitFields", [](BITMAPINFO& i, UINT&, const void*&, bool&) { i.bmiHeader.biCompression = 3; }},
        UnsupportedCase{"TwoPlanes", [](BITMAPINFO& i, UINT&, const void*&, bool&) { i.bmiHeader.biPlanes = 2; }},
        UnsupportedCase{"CoreHeaderSize", [](BITMAPINFO& i, UINT&, const void*&, bool&) { i.bmiHeader.biSize = 12; }},
        UnsupportedCase{"ZeroWidth", [](BITMAPINFO& i, UINT&, const void*&, bool&) { i.bmiHeader.biWidth = 0; }},
        UnsupportedCase{"NegativeWidth", [](BITMAPINFO& i, UINT&, const void*&, bool&) { i.bmiHeader.biWidth = -4; }},
        UnsupportedCase{"ZeroHeight", [](BITMAPINFO& i, UINT&, const void*&, bool&) { i.bmiHeader.biHeight = 0; }},
        UnsupportedCase{"PaletteColours", [](BITMAPINFO&, UINT& use, const void*&, bool&) { use = 1; }},
        UnsupportedCase{"NoBits", [](BITMAPINFO&, UINT&, const void*& bits, bool&) { bits = nullptr; }},
        UnsupportedCase{"NoHeader", [](BITMAPINFO&, UINT&, const void*&, bool& noInfo) { noInfo = true; }}),
    [](const testing::TestParamInfo<UnsupportedCase>& param) { return std::string(param.param.name); });

// Covers the two targets that cannot be drawn on: a null context, and one kept from a form whose
// window has since closed.
TEST(SetDIBitsToDeviceTarget, RefusesNoDeviceContextAndAClosedWindow) {
  std::vector<std::uint32_t> bits(4, Letter('A'));
  BITMAPINFO info{};
  // Filled by position: size, width, height, planes, bits per pixel and compression, then five
  // fields left at zero. The height of -2 makes it top-down.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(SetDIBitsToDevice(nullptr, 0, 0, 2, 2, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 0);
  HDC closed = nullptr;
  // The action only saves the context. The form is still in scope when the context is used below,
  // although its run is over.
  ProbeForm form([&](ProbeForm& self) { closed = self.hDC(); }, false);
  ASSERT_EQ(platform::Run(form), 0);
  // Without this the last call could receive null and merely repeat the first check.
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(SetDIBitsToDevice(closed, 0, 0, 2, 2, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 0);
}

// On screen: the drawn pixels, exactly, around the background the window
// was shown with.
struct ScreenCase {
  // The two colours are written in different byte orders: backColor has red in its low byte,
  // backgroundPixel has it in the high one, as the captured image does. So 0x000080FF (blue 00,
  // green 80, red FF) must appear as 0xFF8000. A backColor with the top bit set names a system
  // colour by index instead.
  const char* name;
  std::uint32_t backColor;
  std::uint32_t backgroundPixel;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }

class ShownWindow : public testing::TestWithParam<ScreenCase> {};

TEST_P(ShownWindow, ShowsTheBackgroundAndTheDrawnBitmap) {
  // Two rows of four, upper row first. Pure red, green and blue, and a second row whose channels
  // all differ, make swapped channels show.
  std::vector<std::uint32_t> bits = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF,
                                     0x00102030, 0x00405060, 0x00708090, 0x00A0B0C0};
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  Image shot;
  ProbeForm form(
      [&](ProbeForm& self) {
        // Drawing and capturing happen in the same timer tick, with no return to the event loop
        // between them, so the call itself has to bring the pixels to the screen.
        SetDIBitsToDevice(self.hDC(), 10, 20, 4, 2, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS);
        XDisplay display(XServerEnvironment::server->Display());
        // The form's window belongs to this very process, hence getpid; the test looks at it
        // through a second connection, as another client would.
        const auto window =
            display.WaitForWindowOfPid(getpid(), std::chrono::seconds(10));
        // If no window turns up, shot stays empty and the check after Run reports it.
        if (window) {
          shot = display.Capture(*window);
        }
      },
      true, GetParam().backColor);
  ASSERT_EQ(platform::Run(form), 0);
  // Has to stop the test here: with an empty image, width - 1 and height - 1 below would be
  // coordinates outside it.
  ASSERT_FALSE(shot.Empty());
  EXPECT_EQ(shot.At(0, 0), GetParam().backgroundPixel);
  EXPECT_EQ(shot.At(shot.width - 1, shot.height - 1), GetParam().backgroundPixel);
  // The pixel just left of the bitmap's first one at 10, 20, so a picture shifted or widened by
  // one column to the left is noticed.
  EXPECT_EQ(shot.At(9, 20), GetParam().backgroundPixel);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Bitmap and screen run in the same row order here. For x = 2, y = 1 the index is 6, so the
      // pixel at 12, 21 must be 0x00708090.
      EXPECT_EQ(shot.At(10 + x, 20 + y), bits[static_cast<std::size_t>(y * 4 + x)]) << x << ", " << y;
    }
  }
}

// The first two cases give the colour directly, the last two through a system colour index: 0x12
// has to come out black and 5 white.
INSTANTIATE_TEST_SUITE_P(Window, ShownWindow,
                         testing::Values(ScreenCase{"Black", 0x00000000, 0x000000},
                                         ScreenCase{"OrangeGivenAsBlueGreenRed", 0x000080FF, 0xFF8000},
                                         ScreenCase{"SystemButtonText", 0x80000012, 0x000000},
                                         ScreenCase{"SystemWindow", 0x80000005, 0xFFFFFF}),
                         [](const testing::TestParamInfo<ScreenCase>& param) { return std::string(param.param.name); });

}  // namespace
