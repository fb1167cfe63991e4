/*
 * Keeps graphics objects and bitmaps in maps keyed by their own addresses, so a handle is compared
 * with the keys before anything behind it is read. Add takes ownership and returns the raw pointer
 * that serves as the handle, and Release gives the object up. The token set decides when Shutdown
 * empties both maps.
 */
#include "platform/software/gdiplus/gdiplus_objects.h"

namespace gdiplus {

ULONG_PTR Objects::Start() {
  const ULONG_PTR token = nextToken_++;
  tokens_.insert(token);
  return token;
}

void Objects::Shutdown(ULONG_PTR token) {
  // A token shut down twice erases nothing the second time, so it cannot end another caller's
  // start-up.
  if (tokens_.erase(token) == 0 || !tokens_.empty()) {
    return;
  }
  graphics_.clear();
  // Goes through Release instead of clear() so that locked bitmaps keep their pixels; each pass
  // removes the first entry.
  while (!bitmaps_.empty()) {
    Release(bitmaps_.begin()->second.get());
  }
}

Graphics* Objects::FindGraphics(const void* handle) const {
  const auto found = graphics_.find(handle);
  return found == graphics_.end() ? nullptr : found->second.get();
}

Bitmap* Objects::FindBitmap(const void* handle) const {
  const auto found = bitmaps_.find(handle);
  return found == bitmaps_.end() ? nullptr : found->second.get();
}

Graphics* Objects::Add(std::unique_ptr<Graphics> graphics) {
  // Taken before the move, which leaves the unique_ptr null.
  Graphics* added = graphics.get();
  graphics_.emplace(static_cast<const GDIPlusAPI::GpGraphics*>(added), std::move(graphics));
  return added;
}

Bitmap* Objects::Add(std::unique_ptr<Bitmap> bitmap) {
  Bitmap* added = bitmap.get();
  bitmaps_.emplace(HandleOf(added), std::move(bitmap));
  return added;
}

void Objects::Release(const Graphics* graphics) {
  graphics_.erase(static_cast<const GDIPlusAPI::GpGraphics*>(graphics));
}

void Objects::Release(const Bitmap* bitmap) {
  const auto found = bitmaps_.find(HandleOf(bitmap));
  if (found == bitmaps_.end()) {
    return;
  }
  if (found->second->locked) {
    orphanedPixels_.push_back(std::move(found->second->pixels));
  }
  bitmaps_.erase(found);
}

Objects& TheObjects() {
  static Objects objects;
  return objects;
}

}  // namespace gdiplus
