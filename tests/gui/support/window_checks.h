#pragma once

// Checks that the window tests of both programs, on the SDL backend and under
// Wine, make of a window and of a captured frame.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/x_display.h"

namespace gui_test {

// Waits until the window's caption shows a frame time.
bool WaitForFrameCaption(const XDisplay& display, WindowId window, std::chrono::milliseconds timeout);
// Waits until `window` has shown at least `count` captions, as `recorder`
// follows them; returns them all.
std::vector<std::string> WaitForCaptions(CaptionRecorder& recorder, WindowId window, std::size_t count,
                                         std::chrono::milliseconds timeout);
// Waits until the window's picture differs from `before`: it still animates.
bool WaitForPictureChange(const XDisplay& display, WindowId window, const Image& before,
                          std::chrono::milliseconds timeout);

// Waits until `capture` has given `count` different pictures: the window
// still animates. (A Wayland window whose buffers stopped getting new frames
// would still show as many pictures as it has buffers, up to three.)
bool WaitForDifferentPictures(const std::function<Image()>& capture, std::size_t count,
                              std::chrono::milliseconds timeout);

// A desktop DPI as X resources (Xft.dpi), and the client area in pixels
// that the 7410 x 5520 twips make at it.
struct DpiCase {
  const char* name;
  const char* resources;
  int width;
  int height;
};

inline void PrintTo(const DpiCase& dpi, std::ostream* out) { *out << dpi.name; }

// The client area is width x height, centred on the screen, and the window
// asks to keep exactly that size.
void ExpectFixedCentredClient(const XDisplay& display, WindowId window, int width, int height);

// The pixels no frame writes (the top row, the two bottom rows, the leftmost
// and rightmost columns) are all black.
testing::AssertionResult UnwrittenBorderIsBlack(const Image& shot);

}  // namespace gui_test
