#pragma once

// A form's client area on Wayland: its pixels in memory, presented by
// attaching shared-memory buffers (wl_shm, XRGB8888: bytes blue, green, red,
// unused, as the device context holds them) to the window's wl_surface.
// Backend-internal.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wayland/buffer_rows.h"

struct wl_buffer;
struct wl_display;
struct wl_shm;
struct wl_surface;

namespace platform::wayland {

class ShmSurface {
 public:
  // A picture of `width` x `height` buffer pixels for `surface`, at buffer
  // scale `scale` (1 where a viewport maps the buffer onto the window).
  ShmSurface(wl_display* display, wl_shm* shm, wl_surface* surface, int width, int height, int scale);
  ~ShmSurface();
  ShmSurface(const ShmSurface&) = delete;
  ShmSurface& operator=(const ShmSurface&) = delete;

  // The picture: Width() x Height() words 0x00RRGGBB, rows of Pitch() bytes.
  std::byte* Pixels() { return reinterpret_cast<std::byte*>(pixels_.data()); }
  std::ptrdiff_t Pitch() const { return static_cast<std::ptrdiff_t>(width_) * 4; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Shows the whole picture, the rectangle marked as changed (and the only
  // part copied into the buffer it goes out in, with whatever that buffer
  // missed while the compositor held it). A frame is left
  // unshown only when the compositor holds every buffer and no new one can
  // be made, or the connection is lost.
  void Present(int x, int y, int width, int height);

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;  // attached and not yet released by the compositor
    std::size_t number = 0;  // in rows_
  };

  Buffer* FreeBuffer();
  Buffer* NewBuffer();
  static void Released(void* data, wl_buffer* buffer);

  wl_display* display_;
  wl_shm* shm_;
  wl_surface* surface_;
  int width_;
  int height_;
  int scale_;
  std::vector<std::uint32_t> pixels_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  BufferRows rows_;
};

}  // namespace platform::wayland
