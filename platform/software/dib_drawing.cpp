// SetDIBitsToDevice of the software layer: 32-bit uncompressed DIBs onto a
// window's device context.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/software/device_context.h"
#include "platform/system.h"

namespace {

constexpr DWORD kMinimumHeaderSize = 40;

bool IsSupported(const BITMAPINFOHEADER& header, UINT colorUse) {
  return header.biSize >= kMinimumHeaderSize && header.biPlanes == 1 && header.biBitCount == 32 &&
         header.biCompression == BI_RGB && colorUse == DIB_RGB_COLORS && header.biWidth > 0 &&
         header.biHeight != 0 && header.biHeight != INT32_MIN;
}

}  // namespace

// Coordinates as Windows' GDI takes them (measured against Wine's, which
// follows Windows): scan lines count up from the bitmap's bottom row, for a
// top-down DIB (biHeight < 0) as much as for a bottom-up one, and the source
// rectangle (xSrc, ySrc, width, height) has its lower-left corner at scan
// line ySrc. The rectangle's upper-left corner lands at (xDest, yDest), so
// scan line s goes to row yDest + ySrc + height - 1 - s.
//
// The bits hold `scanLines` scan lines from scan line `startScan` up, in the
// bitmap's own memory order: a bottom-up DIB's first row is scan line
// startScan, a top-down DIB's first row is the highest of them. A top-down
// DIB draws nothing when the scan lines run past its top. Only the part of
// the rectangle that lies within the bitmap, within the scan lines supplied
// and within the client area is drawn.
//
// Returns, as Windows does, 0 without drawing for anything unsupported;
// otherwise for a top-down DIB the number of scan lines supplied, for a
// bottom-up one those of them up to the rectangle's top.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT colorUse) {
  if (hdc == nullptr || !hdc->IsValid() || bits == nullptr || info == nullptr ||
      !IsSupported(info->bmiHeader, colorUse)) {
    return 0;
  }
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const bool topDown = header.biHeight < 0;
  const std::int64_t bitmapWidth = header.biWidth;
  const std::int64_t bitmapHeight = topDown ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
  const std::int64_t firstScan = startScan;
  if (scanLines == 0 || firstScan >= bitmapHeight) {
    return 0;
  }
  if (topDown && firstScan + scanLines > bitmapHeight) {
    return 0;
  }
  const std::int64_t lineCount = std::min<std::int64_t>(scanLines, bitmapHeight - firstScan);
  const std::int64_t rectTop = static_cast<std::int64_t>(ySrc) + height;  // one above the rectangle
  const std::int64_t returned =
      topDown ? lineCount : std::clamp<std::int64_t>(rectTop - firstScan, 0, lineCount);
  const std::int64_t rowBytes = bitmapWidth * 4;

  // Columns: source x in [xSrc, xSrc + width) within the bitmap, and its
  // destination within the client area.
  std::int64_t srcLeft = std::max<std::int64_t>(xSrc, 0);
  std::int64_t srcRight = std::min<std::int64_t>(static_cast<std::int64_t>(xSrc) + width, bitmapWidth);
  const std::int64_t dxOffset = static_cast<std::int64_t>(xDest) - xSrc;  // dest x = src x + offset
  srcLeft = std::max<std::int64_t>(srcLeft, -dxOffset);
  srcRight = std::min<std::int64_t>(srcRight, hdc->width - dxOffset);

  // Scan lines: those of the source rectangle, supplied in the bits.
  const std::int64_t scanLow = std::max<std::int64_t>({static_cast<std::int64_t>(ySrc), firstScan, 0});
  const std::int64_t scanHigh = std::min<std::int64_t>({rectTop, firstScan + lineCount, bitmapHeight});
  const auto destRow = [&](std::int64_t scan) { return static_cast<std::int64_t>(yDest) + rectTop - 1 - scan; };
  // Where scan line s is in the bits, counted in rows from their start.
  const auto bitsRow = [&](std::int64_t scan) {
    return topDown ? firstScan + lineCount - 1 - scan : scan - firstScan;
  };

  std::int64_t top = hdc->height;
  std::int64_t bottom = 0;
  if (srcLeft < srcRight && scanLow < scanHigh) {
    hdc->BeginDraw();
    const auto* source = static_cast<const std::byte*>(bits);
    for (std::int64_t scan = scanLow; scan < scanHigh; ++scan) {
      const std::int64_t row = destRow(scan);
      if (row < 0 || row >= hdc->height) {
        continue;
      }
      top = std::min(top, row);
      bottom = std::max(bottom, row + 1);
      const std::byte* from = source + bitsRow(scan) * rowBytes + srcLeft * 4;
      std::byte* to = reinterpret_cast<std::byte*>(hdc->Row(static_cast<int>(row)) + (srcLeft + dxOffset));
      std::memcpy(to, from, static_cast<std::size_t>((srcRight - srcLeft) * 4));
    }
  }
  if (top < bottom) {
    hdc->Present(static_cast<int>(srcLeft + dxOffset), static_cast<int>(top), static_cast<int>(srcRight - srcLeft),
                 static_cast<int>(bottom - top));
  }
  return static_cast<int>(returned);
}
