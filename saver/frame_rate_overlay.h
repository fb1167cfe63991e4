#pragma once

// --fps: the frame rate written into the fire's own pixels, as the stock
// display programs show theirs: "FPS: 40.0" in white on a black box in the
// bottom-left corner, the rate of the last whole second (just "FPS:" until
// one has passed).

#include <cstdint>
#include <string>

namespace saver {

class FrameRateOverlay {
 public:
  // A frame is being drawn at `tick` (the millisecond tick count; its
  // differences wrap). The first one starts the count.
  void Count(std::uint32_t tick);

  // What the box says now.
  std::string Text() const;

 private:
  bool started_ = false;
  std::uint32_t since_ = 0;  // the tick that began the current count
  std::uint32_t frames_ = 0;
  std::uint32_t tenths_ = 0;  // the rate shown, in tenths of a frame a second
  bool measured_ = false;
};

// Writes `text` (digits, '.', ':', ' ', 'F', 'P', 'S'; anything else is a
// blank) at twice the size of its 5 x 7 letters, white on a black box that
// reaches the bottom-left corner of the `width` x `height` pixels (rows top
// to bottom, one 32-bit DIB word each), clipped to them.
void DrawFrameRate(std::int32_t* pixels, int width, int height, const std::string& text);

// The box's size for `text`, in pixels.
int FrameRateBoxWidth(const std::string& text);
int FrameRateBoxHeight();

}  // namespace saver
