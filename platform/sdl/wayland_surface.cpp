#include "platform/sdl/wayland_surface.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/error_report.h"

namespace platform::sdl {

namespace {

// Buffers the compositor may hold at once before a frame is left unshown:
// one on screen, one waiting for its turn and one being written.
constexpr std::size_t kMostBuffers = 3;

void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* shm = static_cast<wl_shm**>(data);
  if (*shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
    *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void Withdrawn(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{Announced, Withdrawn};

}  // namespace

WaylandSurface* WaylandSurface::Create(SDL_Window* window, int width, int height, int scale) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    SDL_SetError("the window is not a Wayland window");
    return nullptr;
  }
  auto* surface = new WaylandSurface(info.info.wl.display, info.info.wl.surface, width, height, scale);
  if (!surface->BindSharedMemory()) {
    delete surface;
    SDL_SetError("the compositor offers no shared memory (wl_shm)");
    return nullptr;
  }
  return surface;
}

WaylandSurface::WaylandSurface(wl_display* display, wl_surface* surface, int width, int height, int scale)
    : display_(display),
      surface_(surface),
      width_(width),
      height_(height),
      scale_(scale),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

// The registry and its events live on a queue of our own, so that binding
// wl_shm and the buffers' release events never run inside SDL's dispatch.
bool WaylandSurface::BindSharedMemory() {
  queue_ = wl_display_create_queue(display_);
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (queue_ == nullptr || wrapper == nullptr) {
    return false;
  }
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
  registry_ = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  if (registry_ == nullptr) {
    return false;
  }
  wl_registry_add_listener(registry_, &kRegistryListener, &shm_);
  wl_display_roundtrip_queue(display_, queue_);
  return shm_ != nullptr;
}

void WaylandSurface::EndIfDisconnected() const {
  if (wl_display_get_error(display_) == 0) {
    return;
  }
  const char* name = std::getenv("WAYLAND_DISPLAY");
  ReportError("lost the connection to the display %s", name != nullptr && *name != '\0' ? name : "wayland-0");
  std::exit(1);
}

WaylandSurface::~WaylandSurface() {
  EndIfDisconnected();
  for (Buffer* buffer : buffers_) {
    wl_buffer_destroy(buffer->buffer);
    munmap(buffer->pixels, pixels_.size() * 4);
    delete buffer;
  }
  if (shm_ != nullptr) {
    wl_shm_destroy(shm_);
  }
  if (registry_ != nullptr) {
    wl_registry_destroy(registry_);
  }
  if (queue_ != nullptr) {
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
  }
}

void WaylandSurface::Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

WaylandSurface::Buffer* WaylandSurface::NewBuffer() {
  const std::size_t bytes = pixels_.size() * 4;
  const int fd = memfd_create("fire-frame", MFD_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  void* memory = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
  close(fd);
  wl_buffer* made = wl_shm_pool_create_buffer(pool, 0, width_, height_, static_cast<std::int32_t>(Pitch()),
                                              WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive.
  wl_shm_pool_destroy(pool);
  auto* buffer = new Buffer{this, made, static_cast<std::uint32_t*>(memory), false};
  static const wl_buffer_listener kBufferListener{Released};
  wl_buffer_add_listener(made, &kBufferListener, buffer);
  buffers_.push_back(buffer);
  return buffer;
}

WaylandSurface::Buffer* WaylandSurface::FreeBuffer() {
  const auto free = [this] {
    const auto found = std::find_if(buffers_.begin(), buffers_.end(), [](const Buffer* b) { return !b->busy; });
    return found != buffers_.end() ? *found : nullptr;
  };
  // Releases that arrived while SDL read the connection.
  wl_display_dispatch_queue_pending(display_, queue_);
  if (Buffer* buffer = free()) {
    return buffer;
  }
  if (buffers_.size() < kMostBuffers) {
    return NewBuffer();
  }
  // Every buffer is out: a round trip brings the releases the compositor
  // has sent so far.
  wl_display_roundtrip_queue(display_, queue_);
  return free();
}

void WaylandSurface::Present(int x, int y, int width, int height) {
  EndIfDisconnected();
  Buffer* buffer = FreeBuffer();
  if (buffer == nullptr) {
    return;
  }
  // A buffer holds an older picture: it gets the whole of the current one.
  std::memcpy(buffer->pixels, pixels_.data(), pixels_.size() * 4);
  buffer->busy = true;
  wl_surface_set_buffer_scale(surface_, scale_);
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  // Damage in buffer pixels needs wl_surface version 4; before it, all of it.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    wl_surface_damage_buffer(surface_, x, y, width, height);
  } else {
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  }
  wl_surface_commit(surface_);
  wl_display_flush(display_);
}

}  // namespace platform::sdl
