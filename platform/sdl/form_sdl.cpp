// The form runtime on SDL: Form's methods, the events and the message loop
// with Timer1.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>

#include <chrono>
#include <utility>

#include "platform/form.h"
#include "platform/sdl/form_impl.h"
#include "platform/sdl/key_codes.h"
#include "platform/sdl/open_display.h"
#include "platform/sdl/x11_connection.h"
#include "platform/sdl/run_on_display.h"
#include "platform/sdl/x11_host_window.h"
#include "platform/timer_grid.h"
#include "platform/wayland/form_wayland.h"
// Needs Form::Impl defined first.
#include "platform/software/form_members.h"

namespace platform {

Form::~Form() { impl_->DestroyWindow(); }

void Form::Show() {
  if (!impl_->loaded || impl_->handle.window == nullptr) {
    return;
  }
  // Another program's window is shown or hidden by that program.
  if (!impl_->foreign) {
    SDL_ShowWindow(impl_->handle.window);
  }
  // Showing can re-create the surface.
  impl_->ShowBackground();
}

}  // namespace platform

namespace {

// Where the pointer is on the screen: asked of the X server where there is
// one, else from the motion event (when given) and the window's position.
std::pair<int, int> PointerOnScreen(SDL_Window* window, const SDL_Event* motion) {
  if (const auto onX11 = platform::sdl::X11PointerOnScreen(window)) {
    return *onX11;
  }
  int x = 0;
  int y = 0;
  if (motion == nullptr) {
    SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
  }
  SDL_GetWindowPosition(window, &x, &y);
  return {x + motion->motion.x, y + motion->motion.y};
}

}  // namespace

bool platform::Form::Impl::IsActivity(const SDL_Event& event) {
  const Uint32 windowId = handle.window != nullptr ? SDL_GetWindowID(handle.window) : 0;
  switch (event.type) {
    case SDL_KEYDOWN:
      return event.key.windowID == windowId;
    case SDL_MOUSEBUTTONDOWN:
      return event.button.windowID == windowId;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID == windowId;
    case SDL_MOUSEMOTION: {
      if (event.motion.windowID != windowId) {
        return false;
      }
      const auto [x, y] = PointerOnScreen(handle.window, &event);
      return activity.PointerAt(x, y);
    }
    default:
      return false;
  }
}

void platform::Form::Impl::Dispatch(const SDL_Event& event) {
  const Uint32 windowId = handle.window != nullptr ? SDL_GetWindowID(handle.window) : 0;
  if (form.Properties().endOnActivity && IsActivity(event)) {
    form.Unload();
    return;
  }
  if (foreign && sdl::IsX11HostDestroyed(event)) {
    sdl::ReportX11HostGone();
    form.Unload();
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      form.Unload();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != windowId) {
        break;
      }
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          form.Unload();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // No paint handler: what was uncovered shows the background until
          // the program draws again.
          ShowBackground();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          Resized(event.window.data1, event.window.data2);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          // The server's button state, not SDL's, which misses a release
          // it was not sent.
          clicks.PointerLeft((SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          clicks.FocusLost();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.windowID == windowId && event.button.button == SDL_BUTTON_LEFT &&
          clicks.Press(event.button.clicks % 2 == 0)) {
        form.Form_DblClick();
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // A release outside after the pointer has left can come with no
      // window at all; it still ends the press.
      if ((event.button.windowID == windowId || event.button.windowID == 0) && event.button.button == SDL_BUTTON_LEFT) {
        // In the window's own units: pixels on X11, points on Wayland.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(handle.window, &width, &height);
        const bool over = event.button.windowID == windowId && event.button.x >= 0 && event.button.x < width &&
                          event.button.y >= 0 && event.button.y < height;
        if (clicks.Release(over)) {
          form.Form_Click();
        }
      }
      break;
    case SDL_KEYDOWN:
      if (event.key.windowID == windowId) {
        form.Form_KeyDown(sdl::VirtualKeyFromSdl(event.key.keysym.sym));
      }
      break;
    case SDL_SYSWMEVENT:
      // Among them the completions of the X11 image's puts.
      if (x11Image != nullptr) {
        x11Image->NoteEvent(event);
      }
      break;
    default:
      break;
  }
}

namespace platform {

namespace {

// The X connection behind the window, or null when it is not on X11. The
// connection is the video subsystem's, so it outlives any re-creation of the
// window's X window.
Display* XConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

// Sleeps until the display server has sent something or `wait` has passed
// (Clock::duration::max(): no limit), to the clock's precision: on X11 on the
// connection.
// SDL_WaitEventTimeout would do the same in whole milliseconds, and on X11,
// while it waits, it wakes itself by sending the window a message over a
// second connection; when the window is destroyed right after such an event,
// the server can see that message after the window is gone and the BadWindow
// error ends the program. Waiting on the connection ourselves sends nothing.
void WaitForInput(Display* display, TimerGrid::Clock::duration wait) {
  const bool forever = wait == TimerGrid::Clock::duration::max();
  if (display == nullptr) {
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    SDL_WaitEventTimeout(nullptr, forever ? -1 : static_cast<int>(milliseconds));
    return;
  }
  if (XEventsQueued(display, QueuedAfterFlush) > 0) {
    return;
  }
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  const auto seconds = std::chrono::floor<std::chrono::seconds>(wait);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
  ppoll(&connection, 1, forever ? nullptr : &timeout, nullptr);
}

void DispatchPendingEvents(Form::Impl& impl) {
  SDL_Event event;
  while (impl.loaded && SDL_PollEvent(&event) != 0) {
    impl.Dispatch(event);
  }
}

// Timer1 on its grid (platform/timer_grid.h): a tick runs only after the
// previous one has returned, and events that arrive during a tick are handled
// before the next one.
void RunMessageLoop(Form& form) {
  using Clock = TimerGrid::Clock;
  Form::Impl& impl = form.GetImpl();
  const std::chrono::milliseconds interval(form.Properties().timer1Interval);
  impl.timerRunning = interval.count() > 0;
  Display* const display = XConnectionOf(impl.handle.window);
  TimerGrid timer(interval, Clock::now());
  while (impl.loaded) {
    if (sdl::X11ErrorSeen()) {
      // A host that went away (before its destruction was reported) ends
      // the program as its destruction does; any other refusal is an error.
      if (!impl.foreign || !sdl::X11HostGone()) {
        sdl::EndOnX11Error();
      }
      sdl::ReportX11HostGone();
      form.Unload();
      break;
    }
    if (impl.timerRunning && timer.Due(Clock::now())) {
      form.Timer1_Timer();
      timer.Ran(Clock::now());
    }
    DispatchPendingEvents(impl);
    if (!impl.loaded) {
      break;
    }
    const Clock::duration wait = impl.timerRunning ? timer.Remaining(Clock::now()) : Clock::duration::max();
    if (wait == Clock::duration::zero()) {
      continue;
    }
    WaitForInput(display, wait);
  }
}

}  // namespace

int sdl::RunOnDisplay(Form& form) {
  // On Wayland, a window of our own: SDL's would be an OpenGL one.
  if (sdl::WaylandFirst()) {
    auto compositor = wayland::Connect();
    // A compositor that draws no frames (GNOME's) would show the window
    // without its title bar and caption: where it has an X server for older
    // programs, the window goes there, whose window manager frames it.
    if (compositor != nullptr && wayland::WantsFrame(form.Properties()) && !wayland::DrawsFrames(*compositor) &&
        sdl::OtherThanWaylandNamed()) {
      compositor.reset();
    }
    if (compositor != nullptr) {
      return wayland::Run(form.GetImpl().Binding(), std::move(compositor));
    }
  }
  // Software surfaces are the cheapest way to put a frame on screen; without
  // this SDL backs the window surface with OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The first click on an inactive window counts, as on Windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!sdl::OpenDisplay()) {
    return 1;
  }
  Form::Impl& impl = form.GetImpl();
  if (!impl.CreateWindow()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return impl.hostGone ? 0 : 1;
  }
  if (form.Properties().pointerHidden) {
    SDL_ShowCursor(SDL_DISABLE);
  }
  form.Form_Load();
  if (impl.loaded) {
    form.Show();
    if (form.Properties().endOnActivity) {
      // Where the pointer is now is where later motion is measured from.
      const auto [x, y] = PointerOnScreen(impl.handle.window, nullptr);
      impl.activity.PointerAt(x, y);
    }
    RunMessageLoop(form);
  }
  impl.DestroyWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  return 0;
}

}  // namespace platform
