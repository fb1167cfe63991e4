// The GDI+ flat functions of the software layer. Every call checks, in this
// order: that GDI+ is started (GdiplusNotInitialized), that its pointers are
// given and its handles known (InvalidParameter), then its arguments and the
// object's state. A failing call changes nothing and leaves its
// out-parameters untouched.

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "emberlux/GDIPlusAPI.h"
#include "platform/software/device_context.h"
#include "platform/software/gdiplus/compositing.h"
#include "platform/software/gdiplus/gdiplus_objects.h"

namespace GDIPlusAPI {
namespace {

// Bitmaps larger than this are refused rather than allocated.
constexpr std::int64_t kMaximumBitmapBytes = std::int64_t{1} << 30;

constexpr std::uint32_t kLockModeRead = ImageLockModeRead;
constexpr std::uint32_t kLockModeWrite = ImageLockModeWrite;
// Accepted as a known flag so that GdipBitmapLockBits can answer it with NotImplemented; an
// unknown bit gets InvalidParameter.
constexpr std::uint32_t kLockModeUserInputBuffer = 4;

// Nothing runs in the background, so the hooks have no work to hand over.
GpStatus GDIPLUSAPI_CALL NotificationHook(ULONG_PTR* token) {
  if (token == nullptr) {
    return InvalidParameter;
  }
  *token = 1;
  return Ok;
}

// NotificationHook sets nothing up, so there is nothing to undo and the token is ignored.
void GDIPLUSAPI_CALL NotificationUnhook(ULONG_PTR) {}

gdiplus::Objects& Objects() { return gdiplus::TheObjects(); }

}  // namespace

extern "C" {

// The one status call here that works before GDI+ runs. The token is written last, so a refused
// call leaves it as it was. Each success hands out a new token, and each needs its own
// GdiplusShutdown before GDI+ stops.
GpStatus GDIPLUSAPI_CALL GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                        GdiplusStartupOutput* output) {
  if (token == nullptr || input == nullptr) {
    return InvalidParameter;
  }
  if (input->GdiplusVersion != 1) {
    return UnsupportedGdiplusVersion;
  }
  // A caller that suppresses the background thread has to be given the hooks, and output is the
  // only way to hand them over.
  if (input->SuppressBackgroundThread != 0 && output == nullptr) {
    return InvalidParameter;
  }
  // The hooks are filled in whenever there is room for them, whether or not the thread was
  // suppressed.
  if (output != nullptr) {
    output->NotificationHook = NotificationHook;
    output->NotificationUnhook = NotificationUnhook;
  }
  *token = Objects().Start();
  return Ok;
}

void GDIPLUSAPI_CALL GdiplusShutdown(ULONG_PTR token) { Objects().Shutdown(token); }

GpStatus GDIPLUSAPI_CALL GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
  if (!Objects().Running()) {
    return GdiplusNotInitialized;
  }
  if (hdc == nullptr || graphics == nullptr) {
    return InvalidParameter;
  }
  auto created = std::unique_ptr<gdiplus::Graphics>(new (std::nothrow) gdiplus::Graphics);
  if (!created) {
    return OutOfMemory;
  }
  // Only the handle is stored. The device context is first dereferenced in GdipDrawImageRect, so
  // it must still exist at each draw.
  created->hdc = hdc;
  *graphics = Objects().Add(std::move(created));
  return Ok;
}

GpStatus GDIPLUSAPI_CALL GdipCreateBitmapFromGraphics(std::int32_t width, std::int32_t height, GpGraphics* target,
                                                      GpBitmap** bitmap) {
  if (!Objects().Running()) {
    return GdiplusNotInitialized;
  }
  // The graphics object only has to be a known one; the new bitmap takes neither size nor format
  // from it.
  if (bitmap == nullptr || Objects().FindGraphics(target) == nullptr) {
    return InvalidParameter;
  }
  if (width <= 0 || height <= 0) {
    return InvalidParameter;
  }
  const std::int64_t bytes = std::int64_t{4} * width * height;
  if (bytes > kMaximumBitmapBytes) {
    return OutOfMemory;
  }
  auto created = std::unique_ptr<gdiplus::Bitmap>(new (std::nothrow) gdiplus::Bitmap);
  if (!created) {
    return OutOfMemory;
  }
  // The trailing () zero-fills the array, so each pixel starts with alpha 0 and drawing an
  // unwritten one leaves the target as it is.
  created->pixels.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(width) *
                                                         static_cast<std::size_t>(height)]());
  if (!created->pixels) {
    return OutOfMemory;
  }
  created->width = width;
  created->height = height;
  // Rows follow each other without padding: a width of 100 gives 400 bytes per row.
  created->stride = std::ptrdiff_t{4} * width;
  *bitmap = Objects().Add(std::move(created));
  return Ok;
}

GpStatus GDIPLUSAPI_CALL GdipGetImageWidth(GpImage* image, std::uint32_t* width) {
  if (!Objects().Running()) {
    return GdiplusNotInitialized;
  }
  // HandleOf turns the pointer into the GpImage address that Objects::Add used as the key, so
  // image and bitmap handles find the same entry.
  const gdiplus::Bitmap* found = Objects().FindBitmap(gdiplus::HandleOf(image));
  if (found == nullptr || width == nullptr) {
    return InvalidParameter;
  }
  *width = static_cast<std::uint32_t>(found->width);
  return Ok;
}

GpStatus GDIPLUSAPI_CALL GdipGetImageHeight(GpImage* image, std::uint32_t* height) {
  if (!Objects().Running()) {
    return GdiplusNotInitialized;
  }
  const gdiplus::Bitmap* found = Objects().FindBitmap(gdiplus::HandleOf(image));
  if (found == nullptr || height == nullptr) {
    return InvalidParameter;
  }
  *height = static_cast<std::uint32_t>(found->height);
  return Ok;
}

// A null rectangle locks the whole bitmap. The lock hands out the bitmap's
// own pixels, whatever the mode, so unlocking copies nothing.
GpStatus GDIPLUSAPI_CALL GdipBitmapLockBits(GpBitmap* bitmap, const Rect* rect, std::uint32_t flags,
                                            PixelFormat format, BitmapData* lockedData) {
  if (!Objects().Running()) {
    return GdiplusNotInitialized;
  }
  gdiplus::Bitmap* found = Objects().FindBitmap(gdiplus::HandleOf(bitmap));
  if (found == nullptr || lockedData == nullptr) {
    return InvalidParameter;
  }
  const Rect area = rect == nullptr ? Rect{0, 0, found->width, found->height} : *rect;
  // The sums are made in 64 bits, since X = 2147483647 with Width = 1 would overflow an int and
  // could slip past the bounds check.
  if (area.Width <= 0 || area.Height <= 0 || area.X < 0 || area.Y < 0 ||
      std::int64_t{area.X} + area.Width > found->width || std::int64_t{area.Y} + area.Height > found->height) {
    return InvalidParameter;
  }
  // At least one of read and write is required, so the user-buffer flag alone fails here and
  // reaches the next check only together with one of them.
  if ((flags & ~(kLockModeRead | kLockModeWrite | kLockModeUserInputBuffer)) != 0 ||
      (flags & (kLockModeRead | kLockModeWrite)) == 0) {
    return InvalidParameter;
  }
  if ((flags & kLockModeUserInputBuffer) != 0) {
    return NotImplemented;
  }
  // Pixels are stored in this one format and handed out directly, so there is no conversion to
  // offer for another.
  if (format != PixelFormat32bppARGB) {
    return InvalidParameter;
  }
  // One flag covers the whole bitmap: a second lock is refused even when its rectangle does not
  // overlap the first.
  if (found->locked) {
    return WrongState;
  }
  found->locked = true;
  lockedData->Width = static_cast<std::uint32_t>(area.Width);
  lockedData->Height = static_cast<std::uint32_t>(area.Height);
  // The stride is that of the full bitmap even for a partial lock, because the rows handed out lie
  // inside the bitmap's own buffer.
  lockedData->Stride = static_cast<std::int32_t>(found->stride);
  lockedData->PixelFormat = format;
  // The address of the rectangle's top left pixel. In a bitmap 10 pixels wide (stride 40), X = 3
  // and Y = 2 give 2 * 40 + 4 * 3 = 92 bytes from the start.
  lockedData->Scan0 = found->Bytes() + area.Y * found->stride + std::ptrdiff_t{4} * area.X;
  lockedData->Reserved = 0;
  return Ok;
}

// lockedData must be given but is not read: what the caller wrote is already in the bitmap, and
// only the flag has to be cleared.
GpStatus GDIPLUSAPI_CALL GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* lockedData) {
  if (!Objects().Running()) {
    return GdiplusNotInitialized;
  }
  gdiplus::Bitmap* found = Objects().FindBitmap(gdiplus::HandleOf(bitmap));
  if (found == nullptr || lockedData == nullptr) {
    return InvalidParameter;
  }
  if (!found->locked) {
    return WrongState;
  }
  found->locked = false;
  return Ok;
}

GpStatus GDIPLUSAPI_CALL GdipDrawImageRect(GpGraphics* graphics, GpImage* image, float x, float y, float width,
                                           float height) {
  if (!Objects().Running()) {
    return GdiplusNotInitialized;
  }
  const gdiplus::Graphics* target = Objects().FindGraphics(graphics);
  const gdiplus::Bitmap* source = Objects().FindBitmap(gdiplus::HandleOf(image));
  if (target == nullptr || source == nullptr) {
    return InvalidParameter;
  }
  // DrawImageOver needs a positive, finite size. The position may be negative or beyond the
  // target, as the drawing is clipped.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) ||
      !(width > 0.0f) || !(height > 0.0f)) {
    return InvalidParameter;
  }
  // A lock gives the caller the very pixels that would be read here, so drawing waits until it is
  // released.
  if (source->locked) {
    return ObjectBusy;
  }
  HDC__& dc = *target->hdc;
  // Keep BeginDraw and the validity check ahead of the RgbTarget below: it copies the context's
  // pointer, pitch and size, and would not follow a later change.
  dc.BeginDraw();
  if (!dc.IsValid()) {
    return Win32Error;
  }
  // Both structures only point at existing pixels and own nothing; they are used for this one
  // call.
  const gdiplus::ArgbImage from{source->Bytes(), source->stride, source->width, source->height};
  const gdiplus::RgbTarget to{dc.pixels, dc.pitch, dc.width, dc.height};
  const gdiplus::PixelRect drawn = gdiplus::DrawImageOver(from, to, static_cast<double>(x), static_cast<double>(y),
                                                                 static_cast<double>(width), static_cast<double>(height));
  // Nothing is presented when no pixel centre was covered, as with an image wholly outside the
  // target or one from x = 0.6 to 0.9, which misses the centres at 0.5 and 1.5. That still counts
  // as success.
  if (!drawn.Empty()) {
    dc.Present(drawn.x, drawn.y, drawn.width, drawn.height);
  }
  return Ok;
}

GpStatus GDIPLUSAPI_CALL GdipDisposeImage(GpImage* image) {
  if (!Objects().Running()) {
    return GdiplusNotInitialized;
  }
  const gdiplus::Bitmap* found = Objects().FindBitmap(gdiplus::HandleOf(image));
  if (found == nullptr) {
    return InvalidParameter;
  }
  // A locked bitmap may be disposed of too; Release then keeps its pixels alive. The handle is
  // unknown from here on, so a later unlock gets InvalidParameter.
  Objects().Release(found);
  return Ok;
}

GpStatus GDIPLUSAPI_CALL GdipDeleteGraphics(GpGraphics* graphics) {
  if (!Objects().Running()) {
    return GdiplusNotInitialized;
  }
  const gdiplus::Graphics* found = Objects().FindGraphics(graphics);
  if (found == nullptr) {
    return InvalidParameter;
  }
  // Only the graphics object goes; the device context it pointed to is left alone.
  Objects().Release(found);
  return Ok;
}

}  // extern "C"
}  // namespace GDIPlusAPI
