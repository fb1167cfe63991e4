#pragma once

// How a form's client area lies on its Wayland window at the output's
// scale: its pixels, the buffer that holds them (at an integer buffer scale,
// or mapped onto the window's points by a viewport) and the window's size in
// points. Pure arithmetic, so that it can be checked without a compositor.
// Backend-internal.

namespace platform::wayland {

// What the output says of its scale.
struct OutputScale {
  int integer = 1;      // wl_output's scale
  double across = 1;    // pixels per point across: `integer`, or fractional (sway's 1.5)
  double down = 1;      // the same down (sway rounds the output's points on its own)
  int pointsWide = 0;   // the output's size in points (0 x 0 when unknown)
  int pointsHigh = 0;
};

struct Geometry {
  int clientWidth = 0;
  int clientHeight = 0;
  int bufferWidth = 0;
  int bufferHeight = 0;
  int bufferScale = 1;
  bool viewport = false;
  int pointsWide = 0;
  int pointsHigh = 0;
};

// A fixed window of `twipsWide` x `twipsHigh`: the twips at 96 dpi times
// the output's scale. At an integer scale k the window is the client area's
// pixels over k, rounded up, in points, and its buffer k pixels a point; at
// a fractional one the window is the twips at 96 dpi in points, its buffer
// those points times the scale across, rounded, and the client area the
// twips at the buffer's pixels per point, within the buffer.
Geometry FixedGeometry(const OutputScale& output, int twipsWide, int twipsHigh);

// A window of the size the compositor gives (0 each way: the output's),
// full screen: all of its pixels are the client area. At a fractional
// scale the buffer is the points times the output's pixels per point each
// way, rounded (683 x 513 points of sway's 1.5 are 1024 x 768 pixels).
Geometry GivenGeometry(const OutputScale& output, int pointsWide, int pointsHigh);

}  // namespace platform::wayland
