// The platform names of the stand-ins: the tick count is scripted, the
// caption, the message box and the DIB drawing are recorded.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/standins/state.h"

using standins::detail::Get;
using standins::detail::Name;
using standins::detail::Narrow;
using standins::detail::Record;

DWORD GetTickCount() {
  const standins::detail::StandinCall inStandin;
  auto& script = Get().script;
  // With ticks {1000, 1016} and `tickWhenEmpty` 5, successive calls return 1000, 1016, 5, 5. Each
  // call uses up one entry, so a script must list a value for every read the window makes.
  DWORD value = script.tickWhenEmpty;
  if (!script.ticks.empty()) {
    value = script.ticks.front();
    script.ticks.pop_front();
  }
  Record("GetTickCount() -> " + std::to_string(value));
  return value;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  const standins::detail::StandinCall inStandin;
  // Null is recorded as an empty caption, since a wstring cannot be built from a null pointer.
  const std::wstring caption = text == nullptr ? L"" : text;
  Record("SetWindowTextW(" + Name(hwnd) + ", \"" + Narrow(caption) + "\")");
  Get().captions.push_back(caption);
  return 1;
}

int MessageBoxW(HWND hwnd, LPCWSTR text, LPCWSTR caption, UINT type) {
  const standins::detail::StandinCall inStandin;
  standins::MessageBoxShown box{hwnd, text == nullptr ? L"" : text, caption == nullptr ? L"" : caption, type};
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%x", type);
  Record("MessageBoxW(" + Name(hwnd) + ", \"" + Narrow(box.text) + "\", \"" + Narrow(box.caption) + "\", " + flags +
         ")");
  // Stored before the callback runs, so the callback already finds this box in MessageBoxes().
  Get().messageBoxes.push_back(box);
  // The callback is copied, so it may replace the script or call Reset while it runs. What it does
  // is recorded between the two MessageBoxW lines, and its allocations on this thread are not
  // counted, because `inStandin` is still alive.
  if (const auto whileOpen = Get().script.whileMessageBoxOpen) {
    whileOpen();
  }
  Record("MessageBoxW returned");
  // Read after the callback, which can therefore choose the result.
  return Get().script.messageBoxResult;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT colorUse) {
  const standins::detail::StandinCall inStandin;
  Record("SetDIBitsToDevice(" + Name(hdc) + ", " + std::to_string(xDest) + ", " + std::to_string(yDest) + ", " +
         std::to_string(width) + ", " + std::to_string(height) + ", " + std::to_string(xSrc) + ", " +
         std::to_string(ySrc) + ", " + std::to_string(startScan) + ", " + std::to_string(scanLines) + ", " +
         (bits == nullptr ? "null" : "bits") + ", " + (info == nullptr ? "null" : "info") + ", " +
         std::to_string(colorUse) + ")");
  standins::DibDraw draw{hdc, xDest, yDest, width, height, xSrc, ySrc, startScan, scanLines, {}, colorUse, {}};
  if (info != nullptr) {
    draw.header = info->bmiHeader;
    // A negative biHeight means rows stored top down, so only its size counts here: 494 by -368
    // gives 181792 pixels, or 727168 bytes.
    const auto w = static_cast<std::size_t>(std::abs(draw.header.biWidth));
    const auto h = static_cast<std::size_t>(std::abs(draw.header.biHeight));
    // Only 32-bit pixels are copied: they take four bytes each and their rows need no padding, so
    // one memcpy covers the image. `bits` must hold all w * h pixels, whatever part is drawn. In
    // other cases `pixels` stays empty.
    if (bits != nullptr && draw.header.biBitCount == 32) {
      draw.pixels.resize(w * h);
      std::memcpy(draw.pixels.data(), bits, w * h * 4);
    }
  }
  Get().dibDraws.push_back(std::move(draw));
  // Reports every requested line as set, which is how the real function signals success.
  return static_cast<int>(scanLines);
}
