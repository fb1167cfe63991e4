#include "platform/wayland/shm_surface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>

namespace platform::wayland {

namespace {

// Buffers the compositor may hold at once before a frame is left unshown:
// one on screen, one waiting for its turn and one being written.
constexpr std::size_t kMostBuffers = 3;

}  // namespace

ShmSurface::ShmSurface(wl_display* display, wl_shm* shm, wl_surface* surface, int width, int height, int scale)
    : display_(display),
      shm_(shm),
      surface_(surface),
      width_(width),
      height_(height),
      scale_(scale),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0),
      rows_(height) {}

ShmSurface::~ShmSurface() {
  for (const auto& buffer : buffers_) {
    wl_buffer_destroy(buffer->buffer);
    munmap(buffer->pixels, pixels_.size() * 4);
  }
}

void ShmSurface::Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

ShmSurface::Buffer* ShmSurface::NewBuffer() {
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
  buffers_.push_back(std::make_unique<Buffer>(Buffer{made, static_cast<std::uint32_t*>(memory), false, rows_.Add()}));
  static const wl_buffer_listener kBufferListener{Released};
  wl_buffer_add_listener(made, &kBufferListener, buffers_.back().get());
  return buffers_.back().get();
}

ShmSurface::Buffer* ShmSurface::FreeBuffer() {
  const auto free = [this]() -> Buffer* {
    const auto found = std::find_if(buffers_.begin(), buffers_.end(), [](const auto& b) { return !b->busy; });
    return found != buffers_.end() ? found->get() : nullptr;
  };
  if (Buffer* buffer = free()) {
    return buffer;
  }
  if (buffers_.size() < kMostBuffers) {
    return NewBuffer();
  }
  // Every buffer is out: a round trip brings the releases the compositor
  // has sent so far (and whatever else it sent, for the loop to handle).
  wl_display_roundtrip(display_);
  return free();
}

void ShmSurface::Present(int x, int y, int width, int height) {
  if (wl_display_get_error(display_) != 0) {
    return;
  }
  rows_.Changed(y, y + height);
  Buffer* buffer = FreeBuffer();
  if (buffer == nullptr) {
    return;
  }
  // A buffer holds an older picture: it gets the rows it is behind on.
  rows_.CatchUp(buffer->number, buffer->pixels, pixels_.data(), width_);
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

}  // namespace platform::wayland
