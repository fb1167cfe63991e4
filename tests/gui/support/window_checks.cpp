/*
 * Waits for a window to show something, or checks what it shows at one moment. The waiting
 * functions poll captions or captures through WaitUntil until a condition holds or the time is up.
 * The two checks read once and do not wait: one reports its failures to the running test itself,
 * the other returns a result for the caller to assert.
 */
#include "support/window_checks.h"

#include <algorithm>
#include <utility>

#include "support/poll.h"
#include "support/program_under_test.h"

namespace gui_test {

bool WaitForFrameCaption(const XDisplay& display, WindowId window, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return IsFrameTime(display.Caption(window)); }, timeout);
}

std::vector<std::string> WaitForCaptions(CaptionRecorder& recorder, WindowId window, std::size_t count,
                                         std::chrono::milliseconds timeout) {
  // Kept outside the lambda so that a timeout still returns the captions seen, possibly fewer than
  // `count`.
  std::vector<std::string> captions;
  WaitUntil(
      [&] {
        recorder.Poll();
        captions = recorder.CaptionsOf(window);
        return captions.size() >= count;
      },
      timeout, 2ms);
  return captions;
}

bool WaitForPictureChange(const XDisplay& display, WindowId window, const Image& before,
                          std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        const Image now = display.Capture(window);
        // An empty capture would differ from any picture, so it does not count as a change.
        return !now.Empty() && now.pixels != before.pixels;
      },
      timeout, 10ms);
}

bool WaitForDifferentPictures(const std::function<Image()>& capture, std::size_t count,
                              std::chrono::milliseconds timeout) {
  std::vector<std::vector<std::uint32_t>> seen;
  return WaitUntil(
      [&] {
        Image now = capture();
        // Compared with all pictures so far, not just the last: A, B, A, B counts as two.
        if (!now.Empty() && std::find(seen.begin(), seen.end(), now.pixels) == seen.end()) {
          seen.push_back(std::move(now.pixels));
        }
        return seen.size() >= count;
      },
      timeout, 30ms);
}

void ExpectFixedCentredClient(const XDisplay& display, WindowId window, int width, int height) {
  const Rect client = display.Geometry(window);
  const Rect screen = display.Screen();
  EXPECT_EQ(client.width, width);
  EXPECT_EQ(client.height, height);
  // Halves round down: a width of 494 on a 1024 screen gives x = 265.
  EXPECT_EQ(client.x, (screen.width - width) / 2);
  EXPECT_EQ(client.y, (screen.height - height) / 2);

  const SizeHints hints = display.NormalHints(window);
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_TRUE(hints.hasMinimum && hints.hasMaximum);
  EXPECT_EQ(hints.minWidth, width);
  EXPECT_EQ(hints.maxWidth, width);
  EXPECT_EQ(hints.minHeight, height);
  EXPECT_EQ(hints.maxHeight, height);
}

testing::AssertionResult UnwrittenBorderIsBlack(const Image& shot) {
  for (int x = 0; x < shot.width; ++x) {
    // For a height of 368 these are rows 0, 366 and 367. At() checks no bounds, so a shot with
    // columns needs at least two rows.
    for (const int y : {0, shot.height - 2, shot.height - 1}) {
      if (shot.At(x, y) != 0) {
        return testing::AssertionFailure() << "border pixel (" << x << ", " << y << ") = " << std::hex << shot.At(x, y);
      }
    }
  }
  for (int y = 0; y < shot.height; ++y) {
    for (const int x : {0, shot.width - 1}) {
      if (shot.At(x, y) != 0) {
        return testing::AssertionFailure() << "border pixel (" << x << ", " << y << ") = " << std::hex << shot.At(x, y);
      }
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace gui_test
