// The form runtime on Wayland: the window, the loop that runs Timer1, reads
// the compositor's events and the signals that end the program, and the
// rules that make the pointer and keys the form's events.

#include "platform/wayland/form_wayland.h"

#include <poll.h>
#include <time.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/activity_rule.h"
#include "platform/click_rule.h"
#include "platform/software/error_report.h"
#include "platform/software/ole_colour.h"
#include "platform/software/wide_text.h"
#include "platform/terminal/signal_pipe.h"
#include "platform/timer_grid.h"
#include "platform/wayland/double_click.h"
#include "platform/wayland/seat_input.h"
#include "platform/wayland/shm_surface.h"
#include "platform/wayland/toplevel.h"
#include "platform/wayland/wayland_display.h"
#include "platform/wayland/wayland_messages.h"
#include "platform/wayland/window_geometry.h"

namespace platform::wayland {

namespace {

using Clock = TimerGrid::Clock;

// One run of a form in its window. Run makes the window, then alternates between the timer,
// HandleEvents and Wait until the form is unloaded or the connection is lost. Input goes from
// input_ to pending_ and through Dispatch to the form's handlers; what they draw goes to the
// pixels Attach put in b_.dc and is shown through PresentHook.
class Session {
 public:
  Session(const FormBinding& binding, std::shared_ptr<WaylandDisplay> display)
      : b_(binding), display_(std::move(display)) {}
  ~Session() {
    // The surface and the input were made from the toplevel's surface, so they go before it. After
    // a full Run these are empty already.
    surface_.reset();
    input_.reset();
    toplevel_.reset();
  }

  int Run();
  bool SetCaption(const void* window, std::wstring_view text) {
    // False for another window, and also before the toplevel is made or after Run has released it.
    if (window != b_.window || toplevel_ == nullptr) return false;
    toplevel_->SetTitle(software::WideToUtf8(text));
    return true;
  }

 private:
  static void PresentHook(HDC__& dc, int x, int y, int width, int height) {
    // The hook is a plain function, so the session is found through dc.owner, which Attach sets.
    auto& self = *static_cast<Session*>(dc.owner);
    if (self.surface_ != nullptr) self.surface_->Present(x, y, width, height);
  }

  void Attach(const Geometry& geometry);
  // Handles what the compositor has sent: input, the close request, a new
  // size. False once the connection is lost.
  bool HandleEvents();
  void Dispatch(const InputEvent& event);
  bool IsActivity(const InputEvent& event);
  bool Inside(double x, double y) const {
    return x >= 0 && y >= 0 && x < geometry_.pointsWide && y < geometry_.pointsHigh;
  }
  // Sleeps until the compositor sends something, a signal comes, or `wait`
  // has passed. False once the connection is lost.
  bool Wait(Clock::duration wait, terminal::SignalPipe& signals, bool& close);

  FormBinding b_;
  std::shared_ptr<WaylandDisplay> display_;
  std::unique_ptr<Toplevel> toplevel_;
  std::unique_ptr<SeatInput> input_;
  std::unique_ptr<ShmSurface> surface_;
  Geometry geometry_;
  // Input taken from input_ and not dispatched yet, oldest first.
  std::vector<InputEvent> pending_;
  ClickRule clicks_;
  DoubleClick doubleClick_;
  ActivityRule activity_;
};

// Set only while Run below is running, so that the free SetCaption can reach the session.
Session* g_session = nullptr;

// Replaces the drawing surface and points b_.dc at its memory. Pixel pointers from before the call
// are stale afterwards, so the pixels, pitch and size are set together.
void Session::Attach(const Geometry& geometry) {
  geometry_ = geometry;
  surface_.reset();
  surface_ = std::make_unique<ShmSurface>(display_->display(), display_->shm(), toplevel_->surface(),
                                          geometry.bufferWidth, geometry.bufferHeight, geometry.bufferScale);
  if (geometry.viewport) {
    toplevel_->MapBuffer(geometry.bufferWidth, geometry.bufferHeight, geometry.pointsWide, geometry.pointsHigh);
  }
  b_.clientWidth = geometry.clientWidth;
  b_.clientHeight = geometry.clientHeight;
  b_.dc.pixels = surface_->Pixels();
  b_.dc.pitch = surface_->Pitch();
  b_.dc.width = geometry.clientWidth;
  b_.dc.height = geometry.clientHeight;
  b_.dc.presentHook = PresentHook;
  b_.dc.owner = this;
}

bool Session::IsActivity(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::Key:
    case InputEvent::Kind::LeftPressed:
    case InputEvent::Kind::OtherPressed:
    case InputEvent::Kind::Wheel:
      return true;
    case InputEvent::Kind::PointerEntered:
    case InputEvent::Kind::PointerMoved:
      // The pointer's position alone does not count as activity: the rule decides from the
      // position, rounded to whole points.
      return activity_.PointerAt(static_cast<int>(std::lround(event.x)), static_cast<int>(std::lround(event.y)));
    default:
      return false;
  }
}

void Session::Dispatch(const InputEvent& event) {
  // Checked before anything else, so the key or press that ends the form does not reach its
  // handlers as well.
  if (b_.form.Properties().endOnActivity && IsActivity(event)) {
    b_.form.Unload();
    return;
  }
  switch (event.kind) {
    case InputEvent::Kind::LeftPressed:
      // The double-click rule judges the press by place and time, and the click rule, given its
      // answer, decides whether Form_DblClick runs.
      if (clicks_.Press(doubleClick_.Press(event.x, event.y, event.time))) {
        b_.form.Form_DblClick();
      }
      break;
    case InputEvent::Kind::LeftReleased:
      if (clicks_.Release(Inside(event.x, event.y))) {
        b_.form.Form_Click();
      }
      break;
    case InputEvent::Kind::PointerLeft:
      clicks_.PointerLeft(event.buttonHeld);
      break;
    case InputEvent::Kind::FocusLost:
      clicks_.FocusLost();
      break;
    case InputEvent::Kind::Key:
      b_.form.Form_KeyDown(event.key);
      break;
    default:
      break;
  }
}

// Dispatches queued input first, then looks at a close request, then at a new size. An unloaded
// form returns true, since false stands for a lost connection; Run checks b_.loaded itself.
bool Session::HandleEvents() {
  if (wl_display_dispatch_pending(display_->display()) < 0) {
    return false;
  }
  for (InputEvent& event : input_->Take()) {
    pending_.push_back(event);
  }
  // One at a time: a handler may present, and a present may read more.
  while (!pending_.empty() && b_.loaded) {
    const InputEvent event = pending_.front();
    pending_.erase(pending_.begin());
    Dispatch(event);
    // Input that arrived during the handler joins the back of the queue, which keeps the order and
    // handles it in this same pass.
    for (InputEvent& later : input_->Take()) pending_.push_back(later);
  }
  if (!b_.loaded) {
    return true;
  }
  if (toplevel_->CloseRequested()) {
    b_.form.Unload();
    return true;
  }
  const bool fixed = b_.form.Properties().placement == Placement::Window;
  // TakeResize comes first in the condition, so it is called for a window of fixed size too, whose
  // new size is then not acted on.
  if (toplevel_->TakeResize() && !fixed) {
    const Geometry given = GivenGeometry(display_->Output(), toplevel_->ConfiguredWidth(), toplevel_->ConfiguredHeight());
    // A configure that leaves the buffer and the points as they were keeps the surface and its
    // picture. Otherwise the new surface is cleared before Form_Resize, so the handler draws on
    // the background.
    if (given.bufferWidth != geometry_.bufferWidth || given.bufferHeight != geometry_.bufferHeight ||
        given.pointsWide != geometry_.pointsWide || given.pointsHigh != geometry_.pointsHigh) {
      Attach(given);
      b_.dc.Clear();
      b_.form.Form_Resize();
    }
  }
  return !display_->Lost();
}

bool Session::Wait(Clock::duration wait, terminal::SignalPipe& signals, bool& close) {
  wl_display* const display = display_->display();
  // The read can be prepared only when the event queue is empty, so what is queued is dispatched
  // first. Once prepared, each way out must either read or cancel.
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  // Events read while a present waited for a buffer are queued already.
  if (input_->Pending() || toplevel_->CloseRequested()) {
    wl_display_cancel_read(display);
    return false;
  }
  // A full socket takes the rest once the compositor has read: the wait
  // ends when it can write again.
  const bool flushed = wl_display_flush(display) >= 0;
  if (!flushed && errno != EAGAIN) {
    wl_display_cancel_read(display);
    return false;
  }
  pollfd fds[2] = {{wl_display_get_fd(display), static_cast<short>(POLLIN | (flushed ? 0 : POLLOUT)), 0},
                   {signals.Fd(), POLLIN, 0}};
  const bool forever = wait == Clock::duration::max();
  // ppoll wants seconds and nanoseconds apart: a wait of 1.25 s becomes 1 s and 250000000 ns. The
  // longest duration stands for no timer and passes no timeout at all.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(wait);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
  // Without a valid pipe only the display is polled, and the second entry's revents stays 0. A
  // signal may interrupt the call with -1: the read is cancelled, and the byte is still in the
  // pipe for the next Wait.
  const int ready = ppoll(fds, signals.Valid() ? 2 : 1, forever ? nullptr : &timeout, nullptr);
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    if (wl_display_read_events(display) < 0) return false;
  } else {
    wl_display_cancel_read(display);
  }
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
    bool resize = false;
    signals.Drain(close, resize);
  }
  return true;
}

// Returns the exit status: 1 when the window cannot be made or the connection is lost, 0 when the
// form ended by itself or was closed.
int Session::Run() {
  const FormProperties& properties = b_.form.Properties();
  if (properties.placement == Placement::Host || properties.placement == Placement::Desktop) {
    // Wayland has neither a root window nor windows of other programs to draw in.
    software::ReportError(properties.placement == Placement::Desktop
                              ? "cannot draw on the root window: the wayland video driver has none (try --window "
                                "or --fullscreen)"
                              : "cannot draw in another program's window on the wayland video driver");
    return 1;
  }
  if (const std::string missing = display_->Missing(); !missing.empty()) {
    software::ReportError("cannot create the window: %s", missing.c_str());
    return 1;
  }
  if (WantsFrame(properties) && !DrawsFrames(*display_)) {
    // Said once, as for any property a backend cannot honour.
    software::ReportError("the compositor draws no window frames: the window has no title bar to show its caption");
  }
  // Lives until Run returns, so signals go through the pipe while the window is made, during the
  // loop and while it is released.
  terminal::SignalPipe signals;
  const bool fixed = properties.placement == Placement::Window;
  const bool fullScreen = properties.placement == Placement::FullScreen;
  Geometry geometry;
  Toplevel::Request request;
  request.title = software::WideToUtf8(properties.caption);
  request.appId = software::ProgramName();
  request.fullScreen = fullScreen;
  request.framed = WantsFrame(properties);
  // A fixed window tells the compositor its size beforehand; the others take theirs from the first
  // configure, below.
  if (fixed) {
    geometry = FixedGeometry(display_->Output(), properties.clientWidthTwips, properties.clientHeightTwips);
    request.fixedWidth = geometry.pointsWide;
    request.fixedHeight = geometry.pointsHigh;
  }
  toplevel_ = std::make_unique<Toplevel>(*display_, request);
  input_ = std::make_unique<SeatInput>(*display_, toplevel_->surface(), properties.pointerHidden);
  bool lost = !toplevel_->WaitForConfigure();
  if (!lost) {
    if (!fixed) {
      geometry = GivenGeometry(display_->Output(), toplevel_->ConfiguredWidth(), toplevel_->ConfiguredHeight());
      // Attach uses this first size, so its resize is taken here and not left for HandleEvents.
      toplevel_->TakeResize();
    }
    b_.dc.background = software::OleColourToPixel(properties.backColor);
    Attach(geometry);
    b_.loaded = true;
    b_.form.Form_Load();
    // Form_Load may have unloaded the form; then nothing is shown and the loop below does not
    // start.
    if (b_.loaded) {
      // Shown: the background until the first frame.
      b_.dc.Clear();
    }
  }
  const std::chrono::milliseconds interval(properties.timer1Interval);
  b_.timerRunning = interval.count() > 0;
  // The grid starts after Form_Load, so a slow load does not use up the first interval.
  TimerGrid timer(interval, Clock::now());
  while (b_.loaded && !lost) {
    if (b_.timerRunning && timer.Due(Clock::now())) {
      b_.form.Timer1_Timer();
      // The time is read again after the handler. With an interval of 50 ms, a tick due at 50
      // whose handler ends at 170 is followed by the one at 200; 100 and 150 are skipped.
      timer.Ran(Clock::now());
    }
    if (!HandleEvents()) {
      lost = true;
      break;
    }
    if (!b_.loaded) break;
    const Clock::duration wait = b_.timerRunning ? timer.Remaining(Clock::now()) : Clock::duration::max();
    // The next tick came due while events were handled, so the loop goes round without sleeping.
    if (wait == Clock::duration::zero()) continue;
    bool close = false;
    if (!Wait(wait, signals, close) && display_->Lost()) {
      lost = true;
      break;
    }
    if (close) {
      b_.form.Unload();
    }
  }
  lost = lost || display_->Lost();
  // Reached with the form still loaded when the connection was lost. Unloading comes before the
  // window is released, so a handler it runs still finds the session's objects.
  if (b_.loaded) b_.form.Unload();
  surface_.reset();
  input_.reset();
  toplevel_.reset();
  if (lost) {
    software::ReportError("lost the connection to the display %s", WaylandDisplay::Name().c_str());
    return 1;
  }
  // Sends the requests that releasing the window left in the client's buffer.
  wl_display_flush(display_->display());
  return 0;
}

}  // namespace

std::shared_ptr<WaylandDisplay> Connect() {
  // A compositor that does not answer is reported by the caller, in one
  // line, with the X server's answer.
  HoldWaylandMessages();
  std::shared_ptr<WaylandDisplay> display = WaylandDisplay::Connect();
  ReportWaylandMessages();
  return display;
}

bool WantsFrame(const FormProperties& properties) { return properties.placement != Placement::FullScreen; }

// Without a decorations object from the compositor, Run reports that the window has no title bar.
bool DrawsFrames(const WaylandDisplay& display) { return display.decorations() != nullptr; }

int Run(const FormBinding& binding, std::shared_ptr<WaylandDisplay> display) {
  Session session(binding, std::move(display));
  // The session is on this function's stack, so the pointer is cleared before it goes.
  g_session = &session;
  const int status = session.Run();
  g_session = nullptr;
  return status;
}

bool SetCaption(const void* window, std::wstring_view text) {
  return g_session != nullptr && g_session->SetCaption(window, text);
}

}  // namespace platform::wayland
