// Our GDI+'s bitmaps and drawing: a lock hands out the bitmap's own zero-
// filled pixels, and drawing composites them onto the window source-over,
// scaled by nearest neighbour and clipped to the client area.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "emberlux/GDIPlusAPI.h"
#include "platform/software/gdiplus/compositing.h"
#include "tests/emberlux/offscreen_dc.h"

using namespace GDIPlusAPI;

namespace {

// The top byte is 0, as in every value the tests expect the window to hold. No expected source
// pixel equals this colour, so a pixel left undrawn can't pass for a drawn one.
constexpr std::uint32_t kBackground = 0x00405060;

// Each test gets its own 12 x 10 pixel array, a started GDI+ and a graphics on that array. Tests
// fill a bitmap through MakeBitmap, draw it with GdipDrawImageRect and read the result straight
// from screen. Startup comes before GdipCreateFromHDC, which would otherwise find GDI+ not
// running. The checks here are EXPECT_ because a constructor can't use the ASSERT_ macros.
class DrawingTest : public ::testing::Test {
 protected:
  DrawingTest() : screen(12, 10, kBackground) {
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    EXPECT_EQ(GdipCreateFromHDC(screen.hdc(), &graphics), Ok);
  }
  ~DrawingTest() override { GdiplusShutdown(token); }

  // A bitmap whose pixel (x, y) is pixel(x, y).
  GpBitmap* MakeBitmap(int width, int height, std::uint32_t (*pixel)(int x, int y)) {
    // EXPECT_ is used throughout because ASSERT_ returns without a value, which a function
    // returning a pointer doesn't allow.
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromGraphics(width, height, graphics, &bitmap), Ok);
    BitmapData data{};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    for (int y = 0; y < height; ++y) {
      // Stride counts bytes, so the row offset is added to a byte pointer before the cast to
      // 32-bit pixels.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::byte*>(data.Scan0) + y * data.Stride);
      for (int x = 0; x < width; ++x) {
        row[x] = pixel(x, y);
      }
    }
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    return bitmap;
  }

  OffscreenDc screen;
  ULONG_PTR token = 0;
  GpGraphics* graphics = nullptr;
};

// An opaque pixel that names its source position.
std::uint32_t Opaque(int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x << 8 | y); }
// What the window holds once Opaque(x, y) is drawn: the same colour with the alpha byte 0. Source
// pixel (3, 2) is written as 0xFF000302 and shown as 0x00000302.
std::uint32_t Shown(int x, int y) { return static_cast<std::uint32_t>(x << 8 | y); }

}  // namespace

TEST_F(DrawingTest, ANewBitmapIsZeroAndALockReportsItsOwnBuffer) {
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromGraphics(7, 5, graphics, &bitmap), Ok);
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
  EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
  EXPECT_EQ(width, 7u);
  EXPECT_EQ(height, 5u);

  const Rect whole{0, 0, 7, 5};
  BitmapData first{};
  ASSERT_EQ(GdipBitmapLockBits(bitmap, &whole, ImageLockModeWrite, PixelFormat32bppARGB, &first), Ok);
  EXPECT_EQ(first.Width, 7u);
  EXPECT_EQ(first.Height, 5u);
  // 7 pixels of 4 bytes each, with no padding between rows. The flat reads of 35 pixels below
  // depend on this.
  EXPECT_EQ(first.Stride, 28);
  EXPECT_EQ(first.PixelFormat, PixelFormat32bppARGB);
  ASSERT_NE(first.Scan0, nullptr);
  const auto* pixels = static_cast<const std::uint32_t*>(first.Scan0);
  EXPECT_EQ(std::vector<std::uint32_t>(pixels, pixels + 35), std::vector<std::uint32_t>(35, 0));
  // Index 34 is the last pixel, (6, 4): 4 * 7 + 6. Finding it again after the next lock shows that
  // writes reach the far end of the bitmap and stay there.
  static_cast<std::uint32_t*>(first.Scan0)[34] = 0x80ABCDEF;
  ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &first), Ok);

  // The same buffer each time, with what was written; a part of the bitmap
  // starts at its own pixel.
  BitmapData again{};
  ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &again), Ok);
  EXPECT_EQ(again.Scan0, first.Scan0);
  EXPECT_EQ(static_cast<const std::uint32_t*>(again.Scan0)[34], 0x80ABCDEFu);
  ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &again), Ok);
  const Rect part{2, 3, 4, 2};
  BitmapData partial{};
  ASSERT_EQ(GdipBitmapLockBits(bitmap, &part, ImageLockModeWrite | ImageLockModeRead, PixelFormat32bppARGB, &partial),
            Ok);
  EXPECT_EQ(partial.Width, 4u);
  EXPECT_EQ(partial.Height, 2u);
  // Still the full bitmap's row length, not 4 * 4 = 16: stepping by it from Scan0 reaches the same
  // column one row down.
  EXPECT_EQ(partial.Stride, 28);
  // Pixel (2, 3) lies three rows of 28 bytes and two pixels of 4 bytes in, at byte 92.
  EXPECT_EQ(partial.Scan0, static_cast<std::byte*>(first.Scan0) + 3 * 28 + 2 * 4);
  ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &partial), Ok);
  EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
}

// The zero fill has alpha 0, so source-over must leave all 120 window pixels alone instead of
// painting them black.
TEST_F(DrawingTest, AnUnwrittenBitmapShowsTheBackground) {
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromGraphics(12, 10, graphics, &bitmap), Ok);
  EXPECT_EQ(GdipDrawImageRect(graphics, bitmap, 0, 0, 12, 10), Ok);
  EXPECT_EQ(screen.pixels, std::vector<std::uint32_t>(12 * 10, kBackground));
}

// One pixel drawn over a known window pixel.
struct BlendCase {
  std::uint32_t argb;
  std::uint32_t window;
  std::uint32_t shown;
};

// DrawingTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BlendTest : public DrawingTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, SourceOverTheWindow) {
  // Assigning the same number of pixels keeps the vector's buffer, which the device context points
  // into. A reallocation would leave that pointer dangling.
  screen.pixels.assign(screen.pixels.size(), GetParam().window);
  // MakeBitmap takes a plain function pointer, so the lambda can't capture and reads the case from
  // a static. It is assigned separately because a static's initialiser runs only once, which would
  // leave later cases with the first case's colour.
  static BlendCase current;
  current = GetParam();
  GpBitmap* bitmap = MakeBitmap(1, 1, [](int, int) { return current.argb; });
  ASSERT_EQ(GdipDrawImageRect(graphics, bitmap, 3, 4, 1, 1), Ok);
  EXPECT_EQ(screen.At(3, 4), GetParam().shown);
  EXPECT_EQ(screen.At(2, 4), GetParam().window);
  // The blend function called directly must agree with what the whole drawing path put in the
  // window.
  EXPECT_EQ(gdiplus::BlendOver(GetParam().argb, GetParam().window), GetParam().shown);
}

// Each channel is source * alpha + window * (255 - alpha), over 255, with colours not
// premultiplied. In the half case red is 255 * 128 / 255 = 0x80 and blue is 255 * 127 / 255 =
// 0x7F. The last case catches lost fractions: 64.25 + 63.75 is 128, but truncating each product
// first gives 127.
INSTANTIATE_TEST_SUITE_P(Alphas, BlendTest,
                         ::testing::Values(BlendCase{0x00FFFFFF, 0x00405060, 0x00405060},  // transparent
                                           BlendCase{0xFF123456, 0x00405060, 0x00123456},  // opaque
                                           BlendCase{0xFFFFFFFF, 0x00000000, 0x00FFFFFF},
                                           BlendCase{0x80FF0000, 0x000000FF, 0x0080007F},  // half
                                           BlendCase{0x01FF0000, 0x00000000, 0x00010000},
                                           BlendCase{0xFE000000, 0x000000FF, 0x00000001},
                                           BlendCase{0x80808080, 0x00808080, 0x00808080}));

// Where the picture lands: clipping and scaling, as (x, y, width, height)
// and the source pixel each window pixel must show (or the background).
struct PlaceCase {
  // Becomes the end of the test's name, so it must be unique in the list and hold only letters,
  // digits and underscores.
  const char* name;
  int imageWidth;
  int imageHeight;
  float x, y, width, height;
  // Source pixel shown at window pixel (wx, wy), or false for none.
  bool (*source)(int wx, int wy, int& sx, int& sy);
};

class PlacementTest : public DrawingTest, public ::testing::WithParamInterface<PlaceCase> {};

// Checks the whole window, so a pixel drawn outside the rectangle fails as surely as one missing
// inside it.
TEST_P(PlacementTest, EachWindowPixelShowsItsSourcePixel) {
  const PlaceCase& c = GetParam();
  GpBitmap* bitmap = MakeBitmap(c.imageWidth, c.imageHeight, Opaque);
  ASSERT_EQ(GdipDrawImageRect(graphics, bitmap, c.x, c.y, c.width, c.height), Ok);
  for (int wy = 0; wy < 10; ++wy) {
    for (int wx = 0; wx < 12; ++wx) {
      int sx = 0;
      int sy = 0;
      // The condition is evaluated first, so sx and sy are set before Shown reads them. A source
      // function may leave them out of range when it returns false, as they are then ignored.
      const std::uint32_t expected = c.source(wx, wy, sx, sy) ? Shown(sx, sy) : kBackground;
      ASSERT_EQ(screen.At(wx, wy), expected) << "window pixel " << wx << ", " << wy;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlacementTest,
    ::testing::Values(
        PlaceCase{"OwnSizeAtOrigin", 5, 4, 0, 0, 5, 4,
                  [](int wx, int wy, int& sx, int& sy) {
                    sx = wx;
                    sy = wy;
                    return wx < 5 && wy < 4;
                  }},
        PlaceCase{"ClippedTopLeft", 8, 6, -3, -2, 8, 6,
                  [](int wx, int wy, int& sx, int& sy) {
                    // Three columns and two rows fall off the window, so window pixel (0, 0) shows
                    // source (3, 2), and 8 - 3 = 5 columns and 6 - 2 = 4 rows remain.
                    sx = wx + 3;
                    sy = wy + 2;
                    return wx < 5 && wy < 4;
                  }},
        PlaceCase{"ClippedBottomRight", 8, 6, 9, 7, 8, 6,
                  [](int wx, int wy, int& sx, int& sy) {
                    sx = wx - 9;
                    sy = wy - 7;
                    // No upper bound is needed: the window ends at column 11 and row 9, before the
                    // picture does.
                    return wx >= 9 && wy >= 7;
                  }},
        PlaceCase{"EntirelyOutside", 4, 4, 20, 0, 4, 4, [](int, int, int&, int&) { return false; }},
        PlaceCase{"LargerThanTheWindow", 30, 30, -10, -10, 30, 30,
                  [](int wx, int wy, int& sx, int& sy) {
                    sx = wx + 10;
                    sy = wy + 10;
                    // The picture spans -10 to 20 both ways, so it covers every window pixel,
                    // showing source columns 10 to 21 and rows 10 to 19.
                    return true;
                  }},
        PlaceCase{"DoubleSize", 3, 2, 1, 1, 6, 4,
                  [](int wx, int wy, int& sx, int& sy) {
                    // Window columns 1 and 2 show source column 0, 3 and 4 show 1, 5 and 6 show 2.
                    sx = (wx - 1) / 2;
                    sy = (wy - 1) / 2;
                    return wx >= 1 && wx < 7 && wy >= 1 && wy < 5;
                  }},
        PlaceCase{"HalfSize", 8, 6, 0, 0, 4, 3,
                  [](int wx, int wy, int& sx, int& sy) {
                    // The window pixel's centre picks the source pixel: column 0 has its centre at
                    // 0.5, which scales by 2 to 1.0, so source column 1 is shown, not 0.
                    sx = 2 * wx + 1;
                    sy = 2 * wy + 1;
                    return wx < 4 && wy < 3;
                  }},
        PlaceCase{"HalfPixelOffset", 2, 2, 0.5f, 0.5f, 2, 2,
                  [](int wx, int wy, int& sx, int& sy) {
                    // Column 0's centre, 0.5, lies exactly on the picture's left edge and counts
                    // as inside. Column 2's centre, 2.5, lies exactly on the right edge and counts
                    // as outside.
                    sx = wx;
                    sy = wy;
                    return wx < 2 && wy < 2;
                  }},
        PlaceCase{"PastHalfPixelOffset", 2, 2, 0.75f, 0.75f, 2, 2,
                  [](int wx, int wy, int& sx, int& sy) {
                    // Column 0's centre now lies left of the edge at 0.75, so the picture starts
                    // at column 1, where 1.5 - 0.75 = 0.75 falls in source column 0.
                    sx = wx - 1;
                    sy = wy - 1;
                    return wx >= 1 && wx < 3 && wy >= 1 && wy < 3;
                  }},
        // Whole pixels along one axis only: still not the image at its
        // own place on whole pixels.
        PlaceCase{"PastHalfPixelDownOnly", 2, 2, 1, 2.75f, 2, 2,
                  [](int wx, int wy, int& sx, int& sy) {
                    sx = wx - 1;
                    // Row 2's centre, 2.5, is above the edge at 2.75, so row 3 is the first one
                    // drawn.
                    sy = wy - 3;
                    return wx >= 1 && wx < 3 && wy >= 3 && wy < 5;
                  }},
        PlaceCase{"PastHalfPixelAcrossOnly", 2, 2, 4.75f, 1, 2, 2,
                  [](int wx, int wy, int& sx, int& sy) {
                    sx = wx - 5;
                    sy = wy - 1;
                    return wx >= 5 && wx < 7 && wy >= 1 && wy < 3;
                  }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });
