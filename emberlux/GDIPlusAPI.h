#pragma once

// GDIPlusAPI: the GDI+ flat functions that frmFire calls, with the types they
// take, and the ARGB packing helpers. On Windows they bind to gdiplus.dll; on
// other platforms the window-system backend implements them.

#include <cstdint>

#include "platform/system.h"

#if defined(_WIN32)
#define GDIPLUSAPI_CALL __stdcall
#else
#define GDIPLUSAPI_CALL
#endif

namespace GDIPlusAPI {

// GDI+ status values; 0 is success.
enum GpStatus : int {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

// Opaque handles. A bitmap is an image, so a bitmap handle passes where an
// image handle is asked for.
struct GpGraphics {};
struct GpImage {};
struct GpBitmap : GpImage {};

using PixelFormat = std::int32_t;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

inline constexpr std::uint32_t ImageLockModeRead = 1;
inline constexpr std::uint32_t ImageLockModeWrite = 2;

struct GdiplusStartupInput {
  std::uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = 0;
  BOOL SuppressExternalCodecs = 0;
};

// With SuppressBackgroundThread set, the caller runs GDI+'s background work
// itself through these hooks; they are filled in whenever output is given.
using NotificationHookProc = GpStatus(GDIPLUSAPI_CALL*)(ULONG_PTR* token);
using NotificationUnhookProc = void(GDIPLUSAPI_CALL*)(ULONG_PTR token);

struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

struct Rect {
  std::int32_t X;
  std::int32_t Y;
  std::int32_t Width;
  std::int32_t Height;
};

struct BitmapData {
  std::uint32_t Width;
  std::uint32_t Height;
  std::int32_t Stride;  // bytes from one row to the next
  std::int32_t PixelFormat;  // a PixelFormat value
  void* Scan0;  // the first row
  UINT_PTR Reserved;
};

extern "C" {
GpStatus GDIPLUSAPI_CALL GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                        GdiplusStartupOutput* output);
// gdiplus.dll's shut-down returns nothing, so there is no status to read.
void GDIPLUSAPI_CALL GdiplusShutdown(ULONG_PTR token);
GpStatus GDIPLUSAPI_CALL GdipCreateFromHDC(HDC hdc, GpGraphics** graphics);
GpStatus GDIPLUSAPI_CALL GdipCreateBitmapFromGraphics(std::int32_t width, std::int32_t height, GpGraphics* target,
                                                      GpBitmap** bitmap);
GpStatus GDIPLUSAPI_CALL GdipGetImageWidth(GpImage* image, std::uint32_t* width);
GpStatus GDIPLUSAPI_CALL GdipGetImageHeight(GpImage* image, std::uint32_t* height);
GpStatus GDIPLUSAPI_CALL GdipBitmapLockBits(GpBitmap* bitmap, const Rect* rect, std::uint32_t flags,
                                            PixelFormat format, BitmapData* lockedData);
GpStatus GDIPLUSAPI_CALL GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* lockedData);
GpStatus GDIPLUSAPI_CALL GdipDrawImageRect(GpGraphics* graphics, GpImage* image, float x, float y, float width,
                                           float height);
GpStatus GDIPLUSAPI_CALL GdipDisposeImage(GpImage* image);
GpStatus GDIPLUSAPI_CALL GdipDeleteGraphics(GpGraphics* graphics);
}

// alpha * 2^24 + red * 65536 + green * 256 + blue, from the low byte of each
// argument: in memory the bytes blue, green, red, alpha.
std::int32_t PackArgb(std::int32_t alpha, std::int32_t red, std::int32_t green, std::int32_t blue);

// A colour value (red lowest, then green, then blue; top byte ignored) with
// the given alpha, packed as ARGB.
std::int32_t RgbToArgb(std::int32_t colourValue, std::int32_t alpha);

}  // namespace GDIPlusAPI
