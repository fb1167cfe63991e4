// Fire.exe and Emberlux_.exe as a person meets them under Wine: the window,
// its caption, its picture, its frame and icon as the window manager sees
// them, and how each program ends.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "fire/fire_icon.h"
#include "support/poll.h"
#include "support/program_under_test.h"
#include "support/screen_frames.h"
#include "support/window_checks.h"
#include "support/process.h"
#include "support/x_display.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"
#include "tools/make_icons/program_icon.h"
#include "windows_build.h"
#include "wine_session.h"

namespace windows_test {
namespace {

using namespace gui_test;
using namespace std::chrono_literals;

constexpr auto kTimeout = std::chrono::seconds(30);
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// 7410 x 5520 twips at Wine's 96 dots per inch.
constexpr int kClientWidth = 494;
constexpr int kClientHeight = 368;

// _MOTIF_WM_HINTS: flags, functions, decorations, ...
constexpr long kMotifFunctionResize = 0x02;
constexpr long kMotifFunctionMinimize = 0x08;
constexpr long kMotifFunctionMaximize = 0x10;
constexpr long kMotifDecorResize = 0x04;
constexpr long kMotifDecorTitle = 0x08;
constexpr long kMotifDecorMenu = 0x10;
constexpr long kMotifDecorMinimize = 0x20;
constexpr long kMotifDecorMaximize = 0x40;

struct WineCase {
  const WindowsProgram* program;
  FireVariant variant;
  std::string initialCaption;  // UTF-8
  bool clickEnds;              // Emberlux_: a click; Fire: a double-click
  bool systemMenu;             // Fire's close button and system menu
  bool inTaskbar;
};

void PrintTo(const WineCase& wineCase, std::ostream* out) { *out << wineCase.program->name; }

std::vector<WineCase> WineCases() {
  const auto& programs = WindowsPrograms();
  return {
      {&programs[0], FireVariant::Fire, "\xE7\x81\xAB\xE7\x84\xB0", false, true, false},  // 火焰
      {&programs[1], FireVariant::Emberlux, "Emberlux Press key to quit", true, false, true},
  };
}

// A window without an icon of its own, to see what Wine shows for one.
std::filesystem::path PlainWindowPath() { return WindowsBuildDir() / "tests/windows/plain_window/plain_window.exe"; }

// The first image of a _NET_WM_ICON value, as 0xAARRGGBB.
std::vector<std::uint32_t> FirstIconImage(const std::vector<long>& values, int size) {
  std::vector<std::uint32_t> pixels;
  if (values.size() < 2 || values[0] != size || values[1] != size) return pixels;
  const auto count = static_cast<std::size_t>(size * size);
  if (values.size() < 2 + count) return pixels;
  for (std::size_t i = 0; i < count; ++i) pixels.push_back(static_cast<std::uint32_t>(values[2 + i]));
  return pixels;
}

std::vector<std::uint32_t> AsArgb(const make_icons::IconImage& image) {
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i < image.indices.size(); ++i) {
    pixels.push_back(image.transparent[i] != 0 ? 0u : 0xFF000000u | image.palette[image.indices[i]]);
  }
  return pixels;
}

class WinePrograms : public testing::TestWithParam<WineCase> {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingExecutable(*GetParam().program); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    if (const std::string unavailable = WineSession::Unavailable(); !unavailable.empty()) {
      GTEST_SKIP() << unavailable;
    }
  }

  // Starts the program on a fresh Xvfb and finds its window, recording its
  // captions from before the window exists. Usually with a window manager,
  // as on a desktop (without one Wine also waits about two seconds for a
  // withdrawn state when a window closes); without one, the window's
  // properties stay exactly as Wine set them.
  void Launch(bool windowManager = true) {
    server_ = std::make_unique<XvfbServer>();
    if (windowManager) server_->StartWindowManager();
    display_ = std::make_unique<XDisplay>(server_->Display());
    recorder_ = std::make_unique<CaptionRecorder>(server_->Display());
    session_ = std::make_unique<WineSession>(*server_);
    launch_ = LaunchTimes::Starting();
    program_ = session_->Start(ExecutablePath(*GetParam().program));
    const std::regex caption("(" + GetParam().initialCaption + "|-?[0-9]+)");
    const auto found = WaitForWindowTitled(caption);
    ASSERT_TRUE(found.has_value()) << GetParam().program->name << "'s window did not appear";
    launch_.WindowUp();
    window_ = *found;
  }

  // Looks for the window while the recorder follows every window's captions.
  std::optional<WindowId> WaitForWindowTitled(const std::regex& caption) {
    std::optional<WindowId> found;
    WaitUntil(
        [&] {
          recorder_->Poll();
          found = display_->WaitForWindowTitled(caption, 0ms);
          return found.has_value();
        },
        kTimeout, 2ms);
    return found;
  }

  void TearDown() override {
    if (program_.Started()) program_.Stop(SIGTERM, 2000ms);
    session_.reset();
  }

  bool WaitForFrames() { return WaitForFrameCaption(*display_, window_, kTimeout); }
  bool WaitForChange(const Image& before) { return WaitForPictureChange(*display_, window_, before, kTimeout); }

  Rect Client() const { return display_->Geometry(window_); }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XDisplay> display_;
  std::unique_ptr<CaptionRecorder> recorder_;
  std::unique_ptr<WineSession> session_;
  LaunchTimes launch_;
  Process program_;
  WindowId window_ = 0;
};

TEST_P(WinePrograms, ClientAreaHasTheDesignSizeCentredOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const Rect client = Client();
  EXPECT_EQ(client.width, kClientWidth);
  EXPECT_EQ(client.height, kClientHeight);
  // Centred as a whole window, frame included: the frame as reported to the
  // window system (_NET_FRAME_EXTENTS: left, right, top, bottom) around the
  // client area, the whole in the middle of the screen.
  const std::vector<long> frame = display_->LongValues(window_, "_NET_FRAME_EXTENTS");
  ASSERT_EQ(frame.size(), 4u) << "no frame extents";
  const int left = static_cast<int>(frame[0]), right = static_cast<int>(frame[1]);
  const int top = static_cast<int>(frame[2]), bottom = static_cast<int>(frame[3]);
  EXPECT_NEAR(client.x, (kScreenWidth - (left + kClientWidth + right)) / 2 + left, 2);
  EXPECT_NEAR(client.y, (kScreenHeight - (top + kClientHeight + bottom)) / 2 + top, 2);
}

// With no window manager nothing moves the window: it is where the program
// put it. Wine then draws no frame on X, and the X window is the client area
// at its place on the Windows screen, inside a frame whose two sides are as
// wide: centred across exactly, and below the middle by half the caption.
TEST_P(WinePrograms, WithoutAWindowManagerTheWindowIsWhereTheProgramCentredIt) {
  ASSERT_NO_FATAL_FAILURE(Launch(false));
  const Rect client = Client();
  EXPECT_EQ(client.width, kClientWidth);
  EXPECT_EQ(client.height, kClientHeight);
  EXPECT_EQ(client.x, (kScreenWidth - kClientWidth) / 2);
  const int middle = (kScreenHeight - kClientHeight) / 2;
  EXPECT_GT(client.y, middle);
  EXPECT_LE(client.y, middle + 16) << "more than half a caption below the middle";
}

TEST_P(WinePrograms, CaptionShowsOnlyTheFirstCaptionOrFrameTimes) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  // The start caption, then at least one frame time. Frames of a fast
  // machine may all read the same time, and a caption set to what it
  // already shows is no change, so two captions may be all there is.
  const std::vector<std::string> captions = WaitForCaptions(*recorder_, window_, 2, kTimeout);
  ASSERT_GE(captions.size(), 2u) << "caption: " << display_->Caption(window_);
  EXPECT_EQ(captions.front(), GetParam().initialCaption);
  for (std::size_t i = 1; i < captions.size(); ++i) {
    EXPECT_TRUE(IsFrameTime(captions[i])) << "caption " << i << ": " << captions[i];
  }
}

// The program seeds its fire with the local seconds since midnight at load,
// so the picture is one of the first frames of one of the seconds around
// the start, to the bit.
TEST_P(WinePrograms, PictureIsOneOfItsFramesToTheBitInsideABlackBorder) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(WaitForFrames());
  // Let the flames climb for a while.
  ASSERT_TRUE(WaitForChange(display_->Capture(window_)));
  Image shot;
  ASSERT_TRUE(WaitUntil(
      [&] {
        shot = display_->Capture(window_);
        return !shot.Empty() && shot.At(shot.width / 2, shot.height / 2 + 120) != 0;
      },
      kTimeout, 20ms))
      << "no flames above the bottom rows";
  ASSERT_EQ(shot.width, kClientWidth);
  ASSERT_EQ(shot.height, kClientHeight);

  // Never written by a frame: the top row, the two bottom rows, the leftmost
  // and rightmost columns. Fire's array starts zero, Emberlux_'s bitmap
  // starts transparent over the black background.
  ASSERT_TRUE(UnwrittenBorderIsBlack(shot));
  // The row above them is written every frame from freshly seeded heat.
  const int h = shot.height;
  for (int x = 1; x < shot.width - 1; ++x) ASSERT_NE(shot.At(x, h - 3), 0u) << "(" << x << ", " << (h - 3) << ")";
  EXPECT_TRUE(ShowsOneOfItsFrames(*display_, window_, GetParam().variant, launch_, kTimeout));
}

TEST_P(WinePrograms, FrameAndTaskbarAsWineDescribesThem) {
  ASSERT_NO_FATAL_FAILURE(Launch(false));
  const std::vector<long> motif = display_->LongValues(window_, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u);
  const long functions = motif[1];
  const long decorations = motif[2];
  EXPECT_EQ(functions & (kMotifFunctionResize | kMotifFunctionMinimize | kMotifFunctionMaximize), 0)
      << "neither resizable nor minimizable nor maximizable";
  EXPECT_EQ(decorations & (kMotifDecorResize | kMotifDecorMinimize | kMotifDecorMaximize), 0);
  EXPECT_NE(decorations & kMotifDecorTitle, 0) << "a caption";
  EXPECT_EQ((decorations & kMotifDecorMenu) != 0, GetParam().systemMenu) << "system menu";

  const std::vector<std::string> state = display_->AtomNames(window_, "_NET_WM_STATE");
  const bool skipsTaskbar = std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR") != state.end();
  EXPECT_EQ(skipsTaskbar, !GetParam().inTaskbar);
  // Left out of the taskbar by having an owner window, which Wine passes on.
  EXPECT_EQ(display_->LongValues(window_, "WM_TRANSIENT_FOR").empty(), GetParam().inTaskbar);
}

TEST_P(WinePrograms, WindowIconIsTheProgramsOwnOnlyForFire) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const std::vector<std::uint32_t> shown = FirstIconImage(display_->LongValues(window_, "_NET_WM_ICON"), 32);
  if (GetParam().program->name == "Fire") {
    // Its window shows the executable's icon resource 1, the flame.
    const platform::FormIcon& flame = fire::FireFormIcon();
    const std::vector<std::uint32_t> expected(flame.argb, flame.argb + flame.width * flame.height);
    ASSERT_EQ(shown.size(), expected.size()) << "no 32 x 32 icon";
    int differing = 0;
    std::string first;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == expected[i]) continue;
      if (differing++ == 0) {
        std::ostringstream text;
        text << "first at (" << i % 32 << ", " << i / 32 << "): " << std::hex << shown[i] << " instead of " << expected[i];
        first = text.str();
      }
    }
    EXPECT_EQ(differing, 0) << first;
  } else {
    // No icon of its own: not the file's icon, but exactly what Wine shows
    // for any window that sets none (a 32 x 32 image of its own).
    EXPECT_NE(shown, AsArgb(make_icons::GenericProgramIcon()[1]));
    const std::vector<long> icon = display_->LongValues(window_, "_NET_WM_ICON");
    ASSERT_TRUE(std::filesystem::exists(PlainWindowPath())) << PlainWindowPath() << " is not built";
    Process plain = session_->Start(PlainWindowPath());
    const auto other = WaitForWindowTitled(std::regex("^Plain window without an icon$"));
    ASSERT_TRUE(other.has_value()) << "the plain window did not appear";
    const std::vector<long> plainIcon = display_->LongValues(*other, "_NET_WM_ICON");
    plain.Stop(SIGTERM, 2000ms);
    ASSERT_FALSE(plainIcon.empty()) << "Wine shows no icon for a window without one";
    EXPECT_EQ(icon, plainIcon) << "Emberlux_'s icon is not the one Wine shows for a window without an icon";
  }
}

TEST_P(WinePrograms, KeyPressesDoNotEndIt) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(WaitForFrames());
  XdoTool(server_->ProgramEnvironment()).Key(window_, "q");
  XdoTool(server_->ProgramEnvironment()).Key(window_, "Escape");
  EXPECT_TRUE(WaitForChange(display_->Capture(window_)));
  EXPECT_TRUE(program_.IsRunning());
}

TEST_P(WinePrograms, EndsWithStatusZeroOnItsClick) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(WaitForFrames());
  const Rect client = Client();
  const XdoTool input(server_->ProgramEnvironment());
  if (GetParam().clickEnds) {
    input.ClickAt(client.x + client.width / 2, client.y + client.height / 2);
  } else {
    // A single click does nothing: the fire keeps burning.
    input.ClickAt(client.x + client.width / 2, client.y + client.height / 2);
    ASSERT_TRUE(WaitForChange(display_->Capture(window_)));
    ASSERT_TRUE(program_.IsRunning()) << "a single click ended it";
    input.DoubleClickAt(client.x + client.width / 3, client.y + client.height / 3);
  }
  const auto status = program_.WaitForExit(kTimeout);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

// A press is forgotten once the window loses the focus: the release that
// follows over it is no click; a click then still ends Emberlux_. The focus
// goes to a window of another X client, made here.
// Only Emberlux_ ends on a click.
using WineProgramsEndingOnAClick = WinePrograms;

TEST_P(WineProgramsEndingOnAClick, PressIsForgottenWhenTheFocusGoesElsewhere) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(WaitForFrames());
  const WindowId elsewhere = display_->MapPlainWindow(120, 80);
  ASSERT_TRUE(WaitUntil([&] { return display_->IsOnScreen(elsewhere); }, kTimeout)) << "the other window is not shown";
  const Rect client = Client();
  const int cx = client.x + client.width / 2;
  const int cy = client.y + client.height / 3;
  const XdoTool input(server_->ProgramEnvironment());
  input.PressAt(cx, cy);
  input.Focus(elsewhere);
  input.ReleaseAt(cx, cy);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(WaitForChange(display_->Capture(window_))) << "no more frames";
  }
  EXPECT_TRUE(program_.IsRunning()) << "the release after the focus went elsewhere was a click";
  // Far enough from the first press not to be counted as its double-click.
  input.ClickAt(cx + client.width / 4, cy + client.height / 4);
  const auto status = program_.WaitForExit(kTimeout);
  ASSERT_TRUE(status.has_value()) << "a click no longer ends it";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

// As on Linux: a press inside released a pixel beyond any edge of the
// client area is no click, and the program goes on; one released on its
// last pixel, the bottom right corner, is a click that ends Emberlux_
// (PtInRect leaves the right and bottom edges out of the client rectangle).
// One run, the presses far enough apart not to make a double-click. Without
// a window manager: with one, this Wine puts the press and release a pixel
// left of and above where the X window shows them (a release at the client
// area's last column or row is none, one a pixel left of it is a click).
TEST_P(WineProgramsEndingOnAClick, ReleaseOnTheEdgeIsAClickOnePixelBeyondIsNone) {
  ASSERT_NO_FATAL_FAILURE(Launch(false));
  ASSERT_TRUE(WaitForFrames());
  const Rect client = Client();
  const int right = client.x + client.width - 1;
  const int bottom = client.y + client.height - 1;
  const XdoTool input(server_->ProgramEnvironment());
  struct Release {
    int x, y;
    bool ends;
  };
  int press = 0;
  for (const Release& release : {Release{right + 1, client.y + 100, false}, Release{client.x + 100, bottom + 1, false},
                                 Release{client.x - 1, client.y + 100, false}, Release{client.x + 100, client.y - 1, false},
                                 Release{right, bottom, true}}) {
    input.PressAt(client.x + 60 + 70 * press, client.y + 60 + 40 * press);
    ++press;
    input.ReleaseAt(release.x, release.y);
    if (release.ends) {
      const auto status = program_.WaitForExit(kTimeout);
      ASSERT_TRUE(status.has_value()) << "a release at " << release.x << ", " << release.y << " did not end it";
      EXPECT_TRUE(status->Succeeded()) << status->Describe();
    } else {
      for (int i = 0; i < 2; ++i) ASSERT_TRUE(WaitForChange(display_->Capture(window_))) << "no more frames";
      ASSERT_TRUE(program_.IsRunning()) << "a release at " << release.x << ", " << release.y << " was a click";
    }
  }
}

// Only Fire has a close button (Emberlux_ has no system menu).
using WineProgramsWithCloseButton = WinePrograms;

TEST_P(WineProgramsWithCloseButton, CloseButtonEndsIt) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(WaitForFrames());
  display_->SendDeleteWindow(window_);
  const auto status = program_.WaitForExit(kTimeout);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WinePrograms, testing::ValuesIn(WineCases()),
                         [](const testing::TestParamInfo<WineCase>& named) { return ProgramName(*named.param.program); });
INSTANTIATE_TEST_SUITE_P(UnderWine, WineProgramsWithCloseButton, testing::Values(WineCases()[0]),
                         [](const testing::TestParamInfo<WineCase>& named) { return ProgramName(*named.param.program); });
INSTANTIATE_TEST_SUITE_P(UnderWine, WineProgramsEndingOnAClick, testing::Values(WineCases()[1]),
                         [](const testing::TestParamInfo<WineCase>& named) { return ProgramName(*named.param.program); });

}  // namespace
}  // namespace windows_test
