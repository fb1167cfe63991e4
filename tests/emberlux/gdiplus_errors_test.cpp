// Our GDI+ (the software layer's) refuses what GDI+ refuses: calls before
// start-up or after shut-down, null or unknown handles, bad arguments and
// wrong lock states each return their status and change nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "emberlux/GDIPlusAPI.h"
#include "tests/emberlux/offscreen_dc.h"

using namespace GDIPlusAPI;

namespace {

// Bitmap size shared by both bitmaps in World. The rectangles in the lock cases below are chosen
// against 8 x 6.
constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr std::uint32_t kBackground = 0x00102030;
// A pixel format that the lock must refuse, since the cases here expect 32bppARGB alone to be
// accepted.
constexpr PixelFormat kPixelFormat24bppRGB = 0x00021808;

// Out-parameters start as this and must still hold it after a refused call.
const auto kSentinel = reinterpret_cast<void*>(std::uintptr_t{0x5E47});

// GDI+ started, a graphics object on an offscreen device context, a bitmap
// with one written pixel, and a second bitmap that is locked.
struct World {
  // The steps depend on one another: the graphics object needs GDI+ running, and the bitmaps are
  // created from the graphics object. Failures are reported by EXPECT because a constructor cannot
  // use the ASSERT macros, which return.
  World() : screen(10, 10, kBackground) {
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    EXPECT_EQ(GdipCreateFromHDC(screen.hdc(), &graphics), Ok);
    EXPECT_EQ(GdipCreateBitmapFromGraphics(kWidth, kHeight, graphics, &bitmap), Ok);
    EXPECT_EQ(GdipCreateBitmapFromGraphics(kWidth, kHeight, graphics, &lockedBitmap), Ok);
    BitmapData data{};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    // Opaque, while the other pixels stay zero and therefore transparent. Drawing the bitmap at
    // the origin later must turn window pixel (0, 0) into 0x00112233.
    static_cast<std::uint32_t*>(data.Scan0)[0] = 0xFF112233;
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    // This lock stays open on purpose, for the cases that need a bitmap in use. Its data is kept
    // in a member because the test unlocks with it at the end.
    EXPECT_EQ(GdipBitmapLockBits(lockedBitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &lockedData), Ok);
  }
  // Closes this World's start-up. Leaving it open would keep GDI+ running for the tests that
  // expect it to be stopped.
  ~World() { GdiplusShutdown(token); }
  // A copy would shut the same token down a second time and share the handles.
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The first bitmap's pixels and whether it is locked, read through a lock.
  std::vector<std::uint32_t> BitmapPixels() {
    BitmapData data{};
    // A bitmap left locked gives an empty vector here, which cannot equal the 48 pixels taken
    // before the call, so the comparison in the test also catches a stray lock.
    if (GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok) {
      return {};
    }
    const auto* first = static_cast<const std::uint32_t*>(data.Scan0);
    // Copies 8 * 6 = 48 pixels in one run, which relies on rows of 32 bytes without padding.
    std::vector<std::uint32_t> pixels(first, first + kWidth * kHeight);
    // Releases the lock again, so that reading does not alter the state being examined.
    GdipBitmapUnlockBits(bitmap, &data);
    return pixels;
  }

  // Declared first, so it exists before the constructor body uses its device context.
  OffscreenDc screen;
  ULONG_PTR token = 0;
  GpGraphics* graphics = nullptr;
  GpBitmap* bitmap = nullptr;
  GpBitmap* lockedBitmap = nullptr;
  BitmapData lockedData{};
  // Addresses that are no GDI+ object.
  int stranger = 0;
  // Not null, yet not a handle that GDI+ gave out, so these cases get past a plain null check.
  GpGraphics* UnknownGraphics() { return reinterpret_cast<GpGraphics*>(&stranger); }
  GpBitmap* UnknownBitmap() { return reinterpret_cast<GpBitmap*>(&stranger); }
};

struct Outcome {
  GpStatus status;
  // True when the out-parameters still hold what they held before the call.
  bool outUntouched;
};

struct ErrorCase {
  const char* name;
  GpStatus expected;
  // Takes the World by reference, so a case can pass on its handles or change its state. Being a
  // plain function pointer, it cannot capture.
  Outcome (*call)(World&);
};

// The out-pointer starts as the sentinel rather than null, so a refused call that stores null is
// noticed as well. The sentinel is compared but not dereferenced.
Outcome CreateBitmap(World&, std::int32_t width, std::int32_t height, GpGraphics* graphics) {
  auto* out = static_cast<GpBitmap*>(kSentinel);
  const GpStatus status = GdipCreateBitmapFromGraphics(width, height, graphics, &out);
  return {status, out == kSentinel};
}

// Passing null for rect asks for the whole bitmap. The flag cases cover no mode at all (0), an
// unknown bit (8) beside the write bit, and the bit for a caller's own buffer (4), which yields
// NotImplemented rather than InvalidParameter.
Outcome Lock(GpBitmap* bitmap, const Rect* rect, std::uint32_t flags, PixelFormat format) {
  BitmapData data{};
  data.Scan0 = kSentinel;
  const GpStatus status = GdipBitmapLockBits(bitmap, rect, flags, format, &data);
  // Scan0 is checked against the sentinel and the size fields against zero, so a partly filled
  // structure counts as touched.
  return {status, data.Scan0 == kSentinel && data.Width == 0 && data.Stride == 0};
}

// The rectangles miss the 8 x 6 bitmap narrowly: {1, 0, 8, 6} ends at column 9, {0, 3, 8, 4} at
// row 7. For {4, 0, 0x7FFFFFFF, 1} the sum 4 + 2147483647 does not fit in 32 bits, so a check that
// adds the two in that type would not see the excess.
Outcome LockRect(World& w, Rect rect) { return Lock(w.bitmap, &rect, ImageLockModeWrite, PixelFormat32bppARGB); }

// For calls that have no out-parameter to watch. The flag is simply true, and the test's other
// comparisons look for side effects.
Outcome Plain(GpStatus status) { return {status, true}; }

// NaN compares false with everything, so a test such as width <= 0 does not reject it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Cases run against a started GDI+, one fresh World apiece. Where the arguments are valid but the
// state is not, the status differs: WrongState for locking twice, ObjectBusy for drawing a locked
// bitmap. BitmapTooLarge has a valid shape but needs 2^20 * 2^20 * 4 = 2^42 bytes, hence
// OutOfMemory.
const ErrorCase kStartedCases[] = {
    {"CreateFromNullHdc", InvalidParameter,
     [](World&) {
       auto* out = static_cast<GpGraphics*>(kSentinel);
       // Braces evaluate their elements from left to right, so the call is made before out is
       // compared. As arguments in parentheses the two could run in either order.
       return Outcome{GdipCreateFromHDC(nullptr, &out), out == kSentinel};
     }},
    {"CreateFromHdcWithoutOut", InvalidParameter, [](World& w) { return Plain(GdipCreateFromHDC(w.screen.hdc(), nullptr)); }},
    {"BitmapFromNullGraphics", InvalidParameter, [](World& w) { return CreateBitmap(w, 4, 4, nullptr); }},
    {"BitmapFromUnknownGraphics", InvalidParameter, [](World& w) { return CreateBitmap(w, 4, 4, w.UnknownGraphics()); }},
    {"BitmapOfZeroWidth", InvalidParameter, [](World& w) { return CreateBitmap(w, 0, 4, w.graphics); }},
    {"BitmapOfNegativeHeight", InvalidParameter, [](World& w) { return CreateBitmap(w, 4, -1, w.graphics); }},
    {"BitmapTooLarge", OutOfMemory, [](World& w) { return CreateBitmap(w, 1 << 20, 1 << 20, w.graphics); }},
    {"BitmapWithoutOut", InvalidParameter,
     [](World& w) { return Plain(GdipCreateBitmapFromGraphics(4, 4, w.graphics, nullptr)); }},
    {"WidthOfNullImage", InvalidParameter,
     [](World&) {
       // A value that no bitmap here has as its width, so an overwritten out-parameter shows.
       std::uint32_t width = 77;
       return Outcome{GdipGetImageWidth(nullptr, &width), width == 77};
     }},
    {"WidthOfUnknownImage", InvalidParameter,
     [](World& w) {
       std::uint32_t width = 77;
       return Outcome{GdipGetImageWidth(w.UnknownBitmap(), &width), width == 77};
     }},
    {"WidthWithoutOut", InvalidParameter, [](World& w) { return Plain(GdipGetImageWidth(w.bitmap, nullptr)); }},
    {"HeightOfUnknownImage", InvalidParameter,
     [](World& w) {
       std::uint32_t height = 77;
       return Outcome{GdipGetImageHeight(w.UnknownBitmap(), &height), height == 77};
     }},
    {"HeightWithoutOut", InvalidParameter, [](World& w) { return Plain(GdipGetImageHeight(w.bitmap, nullptr)); }},
    {"LockNullBitmap", InvalidParameter,
     [](World&) { return Lock(nullptr, nullptr, ImageLockModeWrite, PixelFormat32bppARGB); }},
    {"LockUnknownBitmap", InvalidParameter,
     [](World& w) { return Lock(w.UnknownBitmap(), nullptr, ImageLockModeWrite, PixelFormat32bppARGB); }},
    {"LockWithoutData", InvalidParameter,
     [](World& w) {
       return Plain(GdipBitmapLockBits(w.bitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, nullptr));
     }},
    {"LockLeftOfTheBitmap", InvalidParameter, [](World& w) { return LockRect(w, {-1, 0, 4, 4}); }},
    {"LockAboveTheBitmap", InvalidParameter, [](World& w) { return LockRect(w, {0, -1, 4, 4}); }},
    {"LockPastTheRightEdge", InvalidParameter, [](World& w) { return LockRect(w, {1, 0, kWidth, kHeight}); }},
    {"LockPastTheBottomEdge", InvalidParameter, [](World& w) { return LockRect(w, {0, 3, kWidth, 4}); }},
    {"LockOverflowingWidth", InvalidParameter, [](World& w) { return LockRect(w, {4, 0, 0x7FFFFFFF, 1}); }},
    {"LockEmptyWidth", InvalidParameter, [](World& w) { return LockRect(w, {0, 0, 0, kHeight}); }},
    {"LockEmptyHeight", InvalidParameter, [](World& w) { return LockRect(w, {0, 0, kWidth, 0}); }},
    {"LockNoMode", InvalidParameter, [](World& w) { return Lock(w.bitmap, nullptr, 0, PixelFormat32bppARGB); }},
    {"LockUnknownMode", InvalidParameter, [](World& w) { return Lock(w.bitmap, nullptr, 8 | 2, PixelFormat32bppARGB); }},
    {"LockIntoCallersBuffer", NotImplemented,
     [](World& w) { return Lock(w.bitmap, nullptr, 4 | 2, PixelFormat32bppARGB); }},
    {"LockOtherPixelFormat", InvalidParameter,
     [](World& w) { return Lock(w.bitmap, nullptr, ImageLockModeWrite, kPixelFormat24bppRGB); }},
    {"LockLockedBitmap", WrongState,
     [](World& w) { return Lock(w.lockedBitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB); }},
    {"UnlockUnlockedBitmap", WrongState,
     [](World& w) {
       // World's constructor has already unlocked this bitmap, so there is no lock for the call to
       // end.
       BitmapData data{};
       return Plain(GdipBitmapUnlockBits(w.bitmap, &data));
     }},
    {"UnlockWithoutData", InvalidParameter, [](World& w) { return Plain(GdipBitmapUnlockBits(w.lockedBitmap, nullptr)); }},
    {"UnlockUnknownBitmap", InvalidParameter,
     [](World& w) { return Plain(GdipBitmapUnlockBits(w.UnknownBitmap(), &w.lockedData)); }},
    {"DrawOnNullGraphics", InvalidParameter,
     [](World& w) { return Plain(GdipDrawImageRect(nullptr, w.bitmap, 0, 0, 8, 6)); }},
    {"DrawOnUnknownGraphics", InvalidParameter,
     [](World& w) { return Plain(GdipDrawImageRect(w.UnknownGraphics(), w.bitmap, 0, 0, 8, 6)); }},
    {"DrawUnknownImage", InvalidParameter,
     [](World& w) { return Plain(GdipDrawImageRect(w.graphics, w.UnknownBitmap(), 0, 0, 8, 6)); }},
    {"DrawLockedBitmap", ObjectBusy,
     [](World& w) { return Plain(GdipDrawImageRect(w.graphics, w.lockedBitmap, 0, 0, 8, 6)); }},
    {"DrawZeroWidth", InvalidParameter, [](World& w) { return Plain(GdipDrawImageRect(w.graphics, w.bitmap, 0, 0, 0, 6)); }},
    {"DrawNegativeHeight", InvalidParameter,
     [](World& w) { return Plain(GdipDrawImageRect(w.graphics, w.bitmap, 0, 0, 8, -6)); }},
    {"DrawAtNaN", InvalidParameter,
     [](World& w) { return Plain(GdipDrawImageRect(w.graphics, w.bitmap, kNaN, 0, 8, 6)); }},
    {"DrawInfiniteWidth", InvalidParameter,
     [](World& w) {
       return Plain(GdipDrawImageRect(w.graphics, w.bitmap, 0, 0, std::numeric_limits<float>::infinity(), 6));
     }},
    {"DrawOnAGoneWindow", Win32Error,
     [](World& w) {
       // Taking away the pixel pointer stands for a window that has gone. The graphics object is
       // still valid, which is why the status is Win32Error and not InvalidParameter.
       w.screen.dc.pixels = nullptr;
       const GpStatus status = GdipDrawImageRect(w.graphics, w.bitmap, 0, 0, 8, 6);
       // Put back before returning, because the test draws on the same window afterwards and
       // expects that to work.
       w.screen.dc.pixels = reinterpret_cast<std::byte*>(w.screen.pixels.data());
       return Plain(status);
     }},
    {"DisposeNullImage", InvalidParameter, [](World&) { return Plain(GdipDisposeImage(nullptr)); }},
    {"DisposeUnknownImage", InvalidParameter, [](World& w) { return Plain(GdipDisposeImage(w.UnknownBitmap())); }},
    {"DisposeAGraphicsAsAnImage", InvalidParameter,
     [](World& w) { return Plain(GdipDisposeImage(reinterpret_cast<GpImage*>(w.graphics))); }},
    {"DeleteNullGraphics", InvalidParameter, [](World&) { return Plain(GdipDeleteGraphics(nullptr)); }},
    {"DeleteUnknownGraphics", InvalidParameter, [](World& w) { return Plain(GdipDeleteGraphics(w.UnknownGraphics())); }},
    {"DeleteABitmapAsGraphics", InvalidParameter,
     [](World& w) { return Plain(GdipDeleteGraphics(reinterpret_cast<GpGraphics*>(w.bitmap))); }},
};

// Test names have to be unique within the suite and made of letters and digits, which the case
// names satisfy.
std::string CaseName(const ::testing::TestParamInfo<ErrorCase>& testInfo) { return testInfo.param.name; }

}  // namespace

class RefusedCallTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RefusedCallTest, ReturnsItsStatusAndChangesNothing) {
  // A new World per case, so one case's handles and locks do not carry over to the next.
  World world;
  // Both snapshots are taken before the call. BitmapPixels locks and unlocks the bitmap, which
  // leaves it ready for cases that need it unlocked.
  const std::vector<std::uint32_t> pixelsBefore = world.BitmapPixels();
  const std::vector<std::uint32_t> screenBefore = world.screen.pixels;
  const Outcome outcome = GetParam().call(world);
  EXPECT_EQ(outcome.status, GetParam().expected);
  EXPECT_TRUE(outcome.outUntouched) << "a refused call wrote its out-parameter";
  EXPECT_EQ(world.BitmapPixels(), pixelsBefore) << "the bitmap changed, or stayed locked";
  EXPECT_EQ(world.screen.pixels, screenBefore) << "the window changed";
  // The objects still work.
  EXPECT_EQ(GdipDrawImageRect(world.graphics, world.bitmap, 0, 0, kWidth, kHeight), Ok);
  // The opaque pixel written by the constructor arrives without its alpha byte.
  EXPECT_EQ(world.screen.At(0, 0), 0x00112233u);
  // Succeeds just when the second bitmap is still locked, so it shows that no refused call ended
  // that lock.
  EXPECT_EQ(GdipBitmapUnlockBits(world.lockedBitmap, &world.lockedData), Ok);
}

INSTANTIATE_TEST_SUITE_P(WhileStarted, RefusedCallTest, ::testing::ValuesIn(kStartedCases), CaseName);

// Every call but the start-up, made while GDI+ is not running.
struct NotRunningCase {
  const char* name;
  // The handles are null in the first test below and left over from a finished session in the
  // second. Cases ignore those they do not need.
  GpStatus (*call)(HDC hdc, GpGraphics* graphics, GpBitmap* bitmap);
};

// The out-parameters here are valid locals, so they give a call no reason of its own to fail.
const NotRunningCase kNotRunningCases[] = {
    {"CreateFromHDC",
     [](HDC hdc, GpGraphics*, GpBitmap*) {
       GpGraphics* out = nullptr;
       return GdipCreateFromHDC(hdc, &out);
     }},
    {"CreateBitmapFromGraphics",
     [](HDC, GpGraphics* graphics, GpBitmap*) {
       GpBitmap* out = nullptr;
       return GdipCreateBitmapFromGraphics(4, 4, graphics, &out);
     }},
    {"GetImageWidth",
     [](HDC, GpGraphics*, GpBitmap* bitmap) {
       std::uint32_t width = 0;
       return GdipGetImageWidth(bitmap, &width);
     }},
    {"GetImageHeight",
     [](HDC, GpGraphics*, GpBitmap* bitmap) {
       std::uint32_t height = 0;
       return GdipGetImageHeight(bitmap, &height);
     }},
    {"BitmapLockBits",
     [](HDC, GpGraphics*, GpBitmap* bitmap) {
       BitmapData data{};
       return GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data);
     }},
    {"BitmapUnlockBits",
     [](HDC, GpGraphics*, GpBitmap* bitmap) {
       BitmapData data{};
       return GdipBitmapUnlockBits(bitmap, &data);
     }},
    {"DrawImageRect",
     [](HDC, GpGraphics* graphics, GpBitmap* bitmap) { return GdipDrawImageRect(graphics, bitmap, 0, 0, 4, 4); }},
    {"DisposeImage", [](HDC, GpGraphics*, GpBitmap* bitmap) { return GdipDisposeImage(bitmap); }},
    {"DeleteGraphics", [](HDC, GpGraphics* graphics, GpBitmap*) { return GdipDeleteGraphics(graphics); }},
};

class NotRunningTest : public ::testing::TestWithParam<NotRunningCase> {};

TEST_P(NotRunningTest, BeforeStartUpTheCallIsRefused) {
  OffscreenDc screen(4, 4, kBackground);
  // Null handles would earn InvalidParameter if GDI+ were running, so this also fixes the order of
  // the checks: whether it is running comes first. It depends on earlier tests having closed their
  // start-ups.
  EXPECT_EQ(GetParam().call(screen.hdc(), nullptr, nullptr), GdiplusNotInitialized);
}

TEST_P(NotRunningTest, AfterShutDownTheObjectsAreGoneAndTheCallIsRefused) {
  OffscreenDc screen(4, 4, kBackground);
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  GpGraphics* graphics = nullptr;
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(screen.hdc(), &graphics), Ok);
  ASSERT_EQ(GdipCreateBitmapFromGraphics(4, 4, graphics, &bitmap), Ok);
  // Ends the sole start-up open here, and the graphics object and bitmap go with it. The pointers
  // keep their old values and are handed to the call as they are.
  GdiplusShutdown(token);
  EXPECT_EQ(GetParam().call(screen.hdc(), graphics, bitmap), GdiplusNotInitialized);

  // A new start-up does not bring the old objects back.
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  std::uint32_t width = 0;
  // The session is running again, so the status changes from GdiplusNotInitialized to
  // InvalidParameter: the old handles are now merely unknown.
  EXPECT_EQ(GdipGetImageWidth(bitmap, &width), InvalidParameter);
  EXPECT_EQ(GdipDeleteGraphics(graphics), InvalidParameter);
  GdiplusShutdown(token);
}

INSTANTIATE_TEST_SUITE_P(Calls, NotRunningTest, ::testing::ValuesIn(kNotRunningCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Start-up's own checks.
struct StartupCase {
  const char* name;
  GpStatus expected;
  // When false, null is passed in place of the token pointer. The other two flags do the same for
  // the input and the output.
  bool giveToken;
  bool giveInput;
  std::uint32_t version;
  // Non-zero means the caller runs the notification work itself, which it does through the hooks
  // in the output. Start-up therefore requires an output in that case.
  BOOL suppressBackgroundThread;
  bool giveOutput;
};

class StartupTest : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupTest, ChecksItsInput) {
  const StartupCase& c = GetParam();
  // Starts from the defaults of the structure, and the case then sets the version and the thread
  // flag.
  GdiplusStartupInput input;
  input.GdiplusVersion = c.version;
  input.SuppressBackgroundThread = c.suppressBackgroundThread;
  GdiplusStartupOutput output{nullptr, nullptr};
  // A marker that a successful start-up must replace and a refused one must leave alone.
  ULONG_PTR token = 0x70C;
  const GpStatus status =
      GdiplusStartup(c.giveToken ? &token : nullptr, c.giveInput ? &input : nullptr, c.giveOutput ? &output : nullptr);
  EXPECT_EQ(status, c.expected);
  OffscreenDc screen(4, 4, kBackground);
  GpGraphics* graphics = nullptr;
  if (status == Ok) {
    EXPECT_NE(token, 0x70Cu);
    // Serves as a probe for whether GDI+ is running: Ok here, and GdiplusNotInitialized in the
    // branch for refused start-ups.
    EXPECT_EQ(GdipCreateFromHDC(screen.hdc(), &graphics), Ok);
    if (c.giveOutput) {
      // Both hooks are asserted before they are called, since calling a null pointer would end the
      // whole test program.
      ASSERT_NE(output.NotificationHook, nullptr);
      ASSERT_NE(output.NotificationUnhook, nullptr);
      ULONG_PTR hookToken = 0;
      EXPECT_EQ(output.NotificationHook(&hookToken), Ok);
      // The unhook gets the token that the hook returned, not the one from start-up.
      output.NotificationUnhook(hookToken);
    }
    // Needed after success alone: a refused start-up opened nothing that would have to be closed.
    GdiplusShutdown(token);
  } else {
    EXPECT_EQ(token, 0x70Cu) << "a refused start-up handed out a token";
    EXPECT_EQ(output.NotificationHook, nullptr);
    EXPECT_EQ(GdipCreateFromHDC(screen.hdc(), &graphics), GdiplusNotInitialized);
  }
}

// The values after the expected status are: token given, input given, version, thread flag, output
// given. OwnBackgroundThread and its variant WithoutOutput differ in the last value alone, which
// turns Ok into InvalidParameter.
INSTANTIATE_TEST_SUITE_P(
    Inputs, StartupTest,
    ::testing::Values(StartupCase{"Plain", Ok, true, true, 1, 0, false},
                      StartupCase{"WithOutput", Ok, true, true, 1, 0, true},
                      StartupCase{"OwnBackgroundThread", Ok, true, true, 1, 1, true},
                      StartupCase{"OwnBackgroundThreadWithoutOutput", InvalidParameter, true, true, 1, 1, false},
                      StartupCase{"NoToken", InvalidParameter, false, true, 1, 0, false},
                      StartupCase{"NoInput", InvalidParameter, true, false, 1, 0, false},
                      StartupCase{"VersionZero", UnsupportedGdiplusVersion, true, true, 0, 0, false},
                      StartupCase{"VersionTwo", UnsupportedGdiplusVersion, true, true, 2, 0, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(GdiplusLifetime, RunsUntilEveryStartUpIsShutDown) {
  GdiplusStartupInput input;
  ULONG_PTR first = 0;
  ULONG_PTR second = 0;
  ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
  ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
  // Distinct tokens are what lets the library tell a repeated shut-down of the first from the
  // shut-down of the second.
  EXPECT_NE(first, second);
  OffscreenDc screen(4, 4, kBackground);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(screen.hdc(), &graphics), Ok);

  // Two start-ups are open and this closes one. If the repeated or the unknown token below were
  // counted too, the count would reach zero and the delete would return GdiplusNotInitialized.
  GdiplusShutdown(first);
  GdiplusShutdown(first);       // already shut down: ignored
  GdiplusShutdown(0xBAD70CE4);  // never handed out: ignored
  EXPECT_EQ(GdipDeleteGraphics(graphics), Ok) << "GDI+ stopped while a start-up was still open";
  GdiplusShutdown(second);
  // With the second start-up closed none is left, so the probe is refused.
  ASSERT_EQ(GdipCreateFromHDC(screen.hdc(), &graphics), GdiplusNotInitialized);
}

TEST(GdiplusLifetime, ReleasedObjectsAreUnknown) {
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  OffscreenDc screen(4, 4, kBackground);
  GpGraphics* graphics = nullptr;
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(screen.hdc(), &graphics), Ok);
  ASSERT_EQ(GdipCreateBitmapFromGraphics(4, 4, graphics, &bitmap), Ok);
  EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
  // The pointer now refers to a released object, so it has to be rejected as unknown and not
  // released again.
  EXPECT_EQ(GdipDisposeImage(bitmap), InvalidParameter);
  std::uint32_t width = 0;
  EXPECT_EQ(GdipGetImageWidth(bitmap, &width), InvalidParameter);
  EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
  EXPECT_EQ(GdipDeleteGraphics(graphics), InvalidParameter);
  GpBitmap* another = nullptr;
  // A deleted graphics object is no longer accepted as an argument either, even though the other
  // arguments are valid.
  EXPECT_EQ(GdipCreateBitmapFromGraphics(4, 4, graphics, &another), InvalidParameter);
  GdiplusShutdown(token);
}

TEST(GdiplusLifetime, ShuttingDownWithALockedBitmapKeepsItsBufferWritable) {
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  OffscreenDc screen(4, 4, kBackground);
  GpGraphics* graphics = nullptr;
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(screen.hdc(), &graphics), Ok);
  ASSERT_EQ(GdipCreateBitmapFromGraphics(16, 16, graphics, &bitmap), Ok);
  BitmapData data{};
  // The lock is left open across the shut-down, as a caller still writing its pixels would do.
  ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
  // Ends the session while data.Scan0 is still in the caller's hands. The bitmap handle goes, but
  // the memory behind the lock has to stay.
  GdiplusShutdown(token);
  // Writes the full 16 * 16 * 4 = 1024 bytes, so a buffer that was released or cut short would be
  // hit.
  std::memset(data.Scan0, 0x7F, 16 * 16 * 4);  // ASan reports it if the buffer went with the bitmap
  // The late unlock gets the same answer as other calls after shut-down, even though the bitmap
  // really was locked.
  EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), GdiplusNotInitialized);
}
