/*
 * Clips what is shown to the client area before the hook sees it: x = -5 with w = 20 arrives as 0
 * and 15.
 */
#include "platform/software/device_context.h"

#include <algorithm>

void HDC__::Present(int x, int y, int w, int h) {
  if (!IsValid() || presentHook == nullptr) {
    return;
  }
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + w, width);
  const int bottom = std::min(y + h, height);
  if (left >= right || top >= bottom) {
    return;
  }
  presentHook(*this, left, top, right - left, bottom - top);
}

void HDC__::Clear() {
  BeginDraw();
  // Checked after BeginDraw, whose hook may change the fields.
  if (!IsValid()) {
    return;
  }
  for (int y = 0; y < height; ++y) {
    std::fill_n(Row(y), width, background);
  }
  Present();
}
