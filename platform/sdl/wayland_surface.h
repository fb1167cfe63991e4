#pragma once

// A form's client area on Wayland: its pixels in memory, presented by
// attaching shared-memory buffers (wl_shm, XRGB8888: bytes blue, green, red,
// unused, as the device context holds them) to the window's own wl_surface.
// SDL's window surface cannot serve here: its Wayland driver has none of its
// own, and the one it makes through OpenGL is as large as the window in
// points, not in the output's pixels. Backend-internal.

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Window;
struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_surface;

namespace platform::sdl {

class WaylandSurface {
 public:
  // For a window of SDL's wayland driver whose surface is `width` x
  // `height` buffer pixels at buffer scale `scale` (1 where SDL maps the
  // buffer onto the window with a viewport). Returns null
  // (with the reason in SDL_GetError) when the compositor offers no shared
  // memory or the window is not a Wayland one.
  static WaylandSurface* Create(SDL_Window* window, int width, int height, int scale);
  ~WaylandSurface();
  WaylandSurface(const WaylandSurface&) = delete;
  WaylandSurface& operator=(const WaylandSurface&) = delete;

  // The picture: width x height words 0x00RRGGBB, rows of Pitch() bytes.
  std::byte* Pixels() { return reinterpret_cast<std::byte*>(pixels_.data()); }
  std::ptrdiff_t Pitch() const { return static_cast<std::ptrdiff_t>(width_) * 4; }

  // Shows the whole picture, the rectangle marked as changed. A frame is left
  // unshown only when the compositor holds every buffer and no new one can
  // be made.
  void Present(int x, int y, int width, int height);

  // A lost connection to the compositor ends the program, as on X11: one
  // line naming the program and the display ("Fire: lost the connection to
  // the display wayland-0") and status 1. Checked at each present and when
  // the window goes (SDL turns the loss into a quit event).
  void EndIfDisconnected() const;

 private:
  struct Buffer {
    WaylandSurface* owner = nullptr;
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;  // attached and not yet released by the compositor
  };

  WaylandSurface(wl_display* display, wl_surface* surface, int width, int height, int scale);
  bool BindSharedMemory();
  Buffer* FreeBuffer();
  Buffer* NewBuffer();
  static void Released(void* data, wl_buffer* buffer);

  wl_display* display_;
  wl_surface* surface_;
  int width_;
  int height_;
  int scale_;
  wl_event_queue* queue_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  std::vector<Buffer*> buffers_;
};

}  // namespace platform::sdl
