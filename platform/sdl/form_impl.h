#pragma once

// The SDL backend's side of a form: its window, device context, timer and
// mouse state. Backend-internal.

#include <memory>

#include "platform/activity_rule.h"
#include "platform/click_rule.h"
#include "platform/form.h"
#include "platform/form_binding.h"
#include "platform/software/device_context.h"
#include "platform/sdl/window_handle.h"
#include "platform/sdl/x11_shm_present.h"

union SDL_Event;
struct SDL_Surface;

struct platform::Form::Impl {
  explicit Impl(Form& owner) : form(owner) {}

  // The state a backend chosen at run time (the terminal, the Wayland
  // window) runs the form with.
  FormBinding Binding() { return {form, form.hWnd(), dc, clientWidth, clientHeight, loaded, timerRunning}; }

  // Creates the hidden window with the form's properties: size, frame,
  // taskbar entry, icon, caption and the surface the device context draws
  // into. Returns false (with the reason on stderr) when it cannot.
  bool CreateWindow();
  // After a failure to adopt a host window: whether it has gone meanwhile
  // (then said so, and hostGone set).
  bool HostWentAway();
  // Points the device context at the window's pixels: on X11 a shared-memory
  // image when the server offers one, else the window's SDL surface, or the
  // shadow surface when that is not 0x00RRGGBB.
  bool AttachSurface();
  // Re-attaches the surface and fills the client area with the background.
  void ShowBackground();
  void DestroyWindow();
  void Dispatch(const SDL_Event& event);
  // The window's size has changed to width x height: the client area of a
  // form that is not a fixed window follows it.
  void Resized(int width, int height);
  // An event that ends a form which ends on activity.
  bool IsActivity(const SDL_Event& event);

  Form& form;
  HWND__ handle;
  HDC__ dc;
  int clientWidth = 0;
  int clientHeight = 0;
  bool loaded = false;     // the window exists and the form is not unloaded
  bool unloading = false;  // Unload has begun
  bool timerRunning = false;
  ClickRule clicks;
  ActivityRule activity;
  // The window is another program's (Placement::Host, Placement::Desktop):
  // it is drawn in but never shown, hidden or destroyed.
  bool foreign = false;
  // The host window went away while it was being adopted: the program ends
  // as when it goes away later, with status 0.
  bool hostGone = false;
  // When the window surface is not 0x00RRGGBB, drawing goes to this shadow
  // surface and presenting copies it across; otherwise null.
  SDL_Surface* shadow = nullptr;
  // On X11 with MIT-SHM: the image that holds the window's pixels (and SDL's
  // window surface is never made); otherwise null.
  std::unique_ptr<sdl::X11ShmImage> x11Image;
  bool x11ImageTried = false;
};
