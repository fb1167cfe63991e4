#pragma once

// X11 only: a window's pixels in a shared-memory XImage (MIT-SHM), put on
// screen without waiting for the X server. A put asks for a completion
// event and only flushes; the image must not be written again until the
// server has finished reading it, which WaitUntilIdle ensures. Backend-
// internal; the form uses it when SDL runs its x11 driver and the server
// offers MIT-SHM for the window's visual, and SDL's window surface otherwise.

#include <cstddef>
#include <memory>

struct SDL_Window;
union SDL_Event;

namespace platform::sdl {

class X11ShmImage {
 public:
  // An image of width x height pixels for `window`, 32 bits each, word
  // 0x00RRGGBB (bytes blue, green, red, unused in memory). Null when the
  // window is not on X11, the server has no MIT-SHM or cannot attach the
  // segment (a remote display), or the window's visual is not 24-bit
  // 0x00RRGGBB in this machine's byte order. SDL's event handling must be
  // set to pass on the system's events (SDL_SYSWMEVENT), so that a
  // completion SDL reads from the connection reaches NoteEvent.
  static std::unique_ptr<X11ShmImage> Create(SDL_Window* window, int width, int height);
  ~X11ShmImage();  // waits until idle, then detaches and frees the segment

  X11ShmImage(const X11ShmImage&) = delete;
  X11ShmImage& operator=(const X11ShmImage&) = delete;

  std::byte* Pixels() const { return pixels_; }
  std::ptrdiff_t Pitch() const { return pitch_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Puts the rectangle (inside the image) on the window, at the same place,
  // and flushes; returns at once.
  void Put(int x, int y, int width, int height);
  // Returns once the server has finished reading the image for every put
  // so far: at once when their completions have arrived; otherwise it
  // takes the ones waiting on the connection, and after that, for a put
  // still outstanding, waits for the server (a round trip).
  void WaitUntilIdle();
  // Counts a completion for this image among the events SDL read.
  void NoteEvent(const SDL_Event& event);

  // Whether every put so far is known to be complete.
  bool Idle() const;

  // The X side, defined with the functions.
  struct Connection;

 private:
  explicit X11ShmImage(std::unique_ptr<Connection> connection);

  std::unique_ptr<Connection> connection_;
  std::byte* pixels_ = nullptr;
  std::ptrdiff_t pitch_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform::sdl
