#pragma once

// The state behind our GDI+: whether it is started, the start-up tokens
// handed out, and every graphics object and bitmap that exists. Handles are
// the objects' addresses; a call finds its handle here before using it, so
// an unknown or released handle is never followed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "emberlux/GDIPlusAPI.h"

namespace gdiplus {

struct Graphics final : GDIPlusAPI::GpGraphics {
  HDC hdc = nullptr;  // the device context drawn on
};

struct Bitmap final : GDIPlusAPI::GpBitmap {
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;  // bytes; 4 * width
  std::unique_ptr<std::uint32_t[]> pixels;  // 0xAARRGGBB, zero-filled at creation
  bool locked = false;

  std::byte* Bytes() const { return reinterpret_cast<std::byte*>(pixels.get()); }
};

class Objects {
 public:
  bool Running() const { return !tokens_.empty(); }

  // A new token; GDI+ runs while any token handed out is not shut down.
  ULONG_PTR Start();
  // Ends one start-up; the last one releases every object. Unknown tokens
  // are ignored.
  void Shutdown(ULONG_PTR token);

  // The object behind a handle; null for a null, unknown or released handle.
  Graphics* FindGraphics(const void* handle) const;
  Bitmap* FindBitmap(const void* handle) const;

  Graphics* Add(std::unique_ptr<Graphics> graphics);
  Bitmap* Add(std::unique_ptr<Bitmap> bitmap);
  void Release(const Graphics* graphics);
  // A bitmap released while locked keeps its pixel buffer until the process
  // ends, since the caller may still be writing through the lock.
  void Release(const Bitmap* bitmap);

  std::size_t Count() const { return graphics_.size() + bitmaps_.size(); }

 private:
  std::set<ULONG_PTR> tokens_;
  ULONG_PTR nextToken_ = 0x6D700001;
  std::map<const void*, std::unique_ptr<Graphics>> graphics_;
  std::map<const void*, std::unique_ptr<Bitmap>> bitmaps_;
  std::vector<std::unique_ptr<std::uint32_t[]>> orphanedPixels_;
};

// The one instance the flat functions use.
Objects& TheObjects();

// The handle under which a bitmap is known, whichever handle type it came as.
inline const void* HandleOf(const GDIPlusAPI::GpImage* image) { return image; }

}  // namespace gdiplus
