// A GDI+ that cannot be started, for a test build of Emberlux_ that shows
// the start-up failure for real: GdiplusStartup fails and every other call
// finds GDI+ not running.

#include "emberlux/GDIPlusAPI.h"

namespace GDIPlusAPI {
extern "C" {

GpStatus GdiplusStartup(ULONG_PTR*, const GdiplusStartupInput*, GdiplusStartupOutput*) { return GenericError; }
void GdiplusShutdown(ULONG_PTR) {}
GpStatus GdipCreateFromHDC(HDC, GpGraphics**) { return GdiplusNotInitialized; }
GpStatus GdipCreateBitmapFromGraphics(std::int32_t, std::int32_t, GpGraphics*, GpBitmap**) {
  return GdiplusNotInitialized;
}
GpStatus GdipGetImageWidth(GpImage*, std::uint32_t*) { return GdiplusNotInitialized; }
GpStatus GdipGetImageHeight(GpImage*, std::uint32_t*) { return GdiplusNotInitialized; }
GpStatus GdipBitmapLockBits(GpBitmap*, const Rect*, std::uint32_t, PixelFormat, BitmapData*) {
  return GdiplusNotInitialized;
}
GpStatus GdipBitmapUnlockBits(GpBitmap*, BitmapData*) { return GdiplusNotInitialized; }
GpStatus GdipDrawImageRect(GpGraphics*, GpImage*, float, float, float, float) { return GdiplusNotInitialized; }
GpStatus GdipDisposeImage(GpImage*) { return GdiplusNotInitialized; }
GpStatus GdipDeleteGraphics(GpGraphics*) { return GdiplusNotInitialized; }

}  // extern "C"
}  // namespace GDIPlusAPI
