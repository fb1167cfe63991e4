/*
 * Computes client, buffer and window sizes from an output's scale, for windows of fixed size and
 * for those sized by the compositor. At a whole scale the buffer is an exact multiple of the
 * points; otherwise a viewport maps it.
 */
#include "platform/wayland/window_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/twips.h"

namespace platform::wayland {

namespace {

// Exact comparison works because WaylandDisplay::Output copies the integer into `across` unless
// the scale is fractional.
bool IsWhole(const OutputScale& output) { return output.across == output.integer; }

int Rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

Geometry FixedGeometry(const OutputScale& output, int twipsWide, int twipsHigh) {
  Geometry g;
  if (IsWhole(output)) {
    const int k = std::max(1, output.integer);
    g.clientWidth = TwipsToPixels(twipsWide, kStandardDpi * k);
    g.clientHeight = TwipsToPixels(twipsHigh, kStandardDpi * k);
    // Rounding up keeps the client area inside the buffer: 1025 pixels at k = 2 need 513 points
    // and a 1026-pixel buffer.
    g.pointsWide = (g.clientWidth + k - 1) / k;
    g.pointsHigh = (g.clientHeight + k - 1) / k;
    g.bufferWidth = g.pointsWide * k;
    g.bufferHeight = g.pointsHigh * k;
    g.bufferScale = k;
    return g;
  }
  g.pointsWide = TwipsToPixels(twipsWide, kStandardDpi);
  g.pointsHigh = TwipsToPixels(twipsHigh, kStandardDpi);
  g.bufferWidth = Rounded(g.pointsWide * output.across);
  g.bufferHeight = Rounded(g.pointsHigh * output.across);
  // Uses the ratio after rounding: 101 points at 1.5 make 152 pixels, about 1.505 per point.
  const double pixelsPerPoint = static_cast<double>(g.bufferWidth) / g.pointsWide;
  g.clientWidth = std::min(TwipsToPixels(twipsWide, kStandardDpi * pixelsPerPoint), g.bufferWidth);
  g.clientHeight = std::min(TwipsToPixels(twipsHigh, kStandardDpi * pixelsPerPoint), g.bufferHeight);
  g.viewport = true;
  return g;
}

Geometry GivenGeometry(const OutputScale& output, int pointsWide, int pointsHigh) {
  Geometry g;
  g.pointsWide = std::max(1, pointsWide > 0 ? pointsWide : output.pointsWide);
  g.pointsHigh = std::max(1, pointsHigh > 0 ? pointsHigh : output.pointsHigh);
  if (IsWhole(output)) {
    g.bufferScale = std::max(1, output.integer);
    g.bufferWidth = g.pointsWide * g.bufferScale;
    g.bufferHeight = g.pointsHigh * g.bufferScale;
  } else {
    // For 1024 pixels over 683 points this gives 1024, where a flat 1.5 would round to 1025.
    g.bufferWidth = Rounded(g.pointsWide * output.across);
    g.bufferHeight = Rounded(g.pointsHigh * output.down);
    g.viewport = true;
  }
  g.clientWidth = g.bufferWidth;
  g.clientHeight = g.bufferHeight;
  return g;
}

}  // namespace platform::wayland
