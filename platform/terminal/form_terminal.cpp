// The form runtime in a terminal: the loop that runs Timer1, reads the
// terminal's input and signals, and paints the client area's pixels as
// cells after every handler that changed them.

#include "platform/terminal/form_terminal.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/click_rule.h"
#include "platform/software/ole_colour.h"
#include "platform/software/wide_text.h"
#include "platform/terminal/cell_painter.h"
#include "platform/terminal/double_click.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/signal_pipe.h"
#include "platform/terminal/terminal_device.h"
#include "platform/timer_grid.h"

namespace platform::terminal {

namespace {

using Clock = TimerGrid::Clock;

// Smaller than this, a window's client area would be too small for the fire.
constexpr int kFewestColumns = 3;
// The caption bar takes one row, so four rows leave three for the picture, 6 pixels high.
constexpr int kFewestRows = 4;
// An Escape with nothing after it for this long is the Escape key.
constexpr std::chrono::milliseconds kEscapeWait{50};
constexpr std::chrono::milliseconds kLeavePatience{1000};

// Writes "<program>: " and the text as one line to stderr.
void Report(const std::string& text) {
  const std::string line = std::string(program_invocation_short_name) + ": " + text + "\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
}

// The title as the terminal takes it (OSC 2): control characters left out.
std::string TitleSequence(const std::string& caption) {
  std::string sequence = "\x1b]2;";
  for (const char c : caption) {
    const auto byte = static_cast<unsigned char>(c);
    // The cast lets UTF-8 through: as a signed char, a byte from 0x80 up would be negative and
    // fail the first test. Without ESC and BEL the caption cannot end the sequence early.
    if (byte >= 0x20 && byte != 0x7F) sequence.push_back(c);
  }
  sequence.append("\x1b\\");
  return sequence;
}

// One run of a form. Drawing and caption changes only set dirty_; the loop in Run paints at most
// once a pass, however many handlers drew.
class Session {
 public:
  explicit Session(const FormBinding& binding) : b_(binding) {}

  int Run();
  void KeepMessage(std::string_view text) { messages_.emplace_back(text); }
  bool SetCaption(const void* window, std::wstring_view text) {
    if (window != b_.window) return false;
    caption_ = software::WideToUtf8(text);
    dirty_ = true;
    return true;
  }

 private:
  // Called through the device context, whose owner Run sets to this session. The rectangle is
  // ignored because the painter finds the changed cells itself.
  static void MarkDirty(HDC__& dc, int, int, int, int) { static_cast<Session*>(dc.owner)->dirty_ = true; }

  // Whether the client area is the whole terminal (no caption bar).
  bool FillsTerminal() const {
    const FormProperties& p = b_.form.Properties();
    return p.placement != Placement::Window || p.endOnActivity;
  }
  // Sizes the painter to the terminal and, for a form that fills it, the
  // client area and its pixels too. Returns whether the client area changed.
  bool FitTerminal();
  void Paint();
  void Send();
  void Dispatch(const InputEvent& event);
  void Resized();
  bool OverClientArea(int column, int row) const;

  FormBinding b_;
  TerminalDevice device_;
  std::unique_ptr<CellPainter> painter_;
  ColourMode mode_ = ColourMode::Palette256;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::string caption_;
  std::string title_;
  bool titleSent_ = false;
  bool dirty_ = false;
  std::string frame_;
  InputDecoder decoder_;
  ClickRule clicks_;
  DoubleClick doubleClick_;
  // Once set, nothing more is painted, the loop ends and Run returns 1.
  bool gone_ = false;
  std::string goneReason_;
  std::vector<std::string> messages_;
};

// Set only while Run below is on the stack; the free functions reach the session through it.
Session* g_session = nullptr;

bool Session::FitTerminal() {
  int columns = 80;
  int rows = 24;
  device_.Size(columns, rows);
  columns_ = columns;
  rows_ = rows;
  // A painter's tables fit one size, so every fit makes a new one, which knows nothing of what the
  // screen shows.
  painter_ = std::make_unique<CellPainter>(mode_, columns_, rows_, !FillsTerminal(), device_.OutputUnprocessed());
  const int width = columns_;
  // At 80 x 24 cells this gives 48 pixel rows to a form that fills the terminal and 46 to one
  // below the bar.
  const int height = FillsTerminal() ? 2 * rows_ : 2 * (rows_ - 1);
  // Empty pixels mean the first call, at load. After that a form below the bar keeps its client
  // area whatever the terminal's size, and a filling form keeps its pixels if the size is the
  // same.
  if (!pixels_.empty() && (!FillsTerminal() || (width == b_.clientWidth && height == b_.clientHeight))) {
    return false;
  }
  // The client area's pixels: at load, and for a form that fills the
  // terminal at every new size.
  b_.clientWidth = width;
  b_.clientHeight = height;
  // This drops the old picture and may move the storage, so the context's pointer and sizes are
  // set again right after it.
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), b_.dc.background);
  b_.dc.pixels = reinterpret_cast<std::byte*>(pixels_.data());
  b_.dc.pitch = static_cast<std::ptrdiff_t>(width) * 4;
  b_.dc.width = width;
  b_.dc.height = height;
  return true;
}

void Session::Paint() {
  // While earlier bytes are still queued, dirty_ stays set and the frame is put off, so a slow
  // terminal gets the latest picture instead of a backlog.
  if (!dirty_ || device_.HasQueued() || gone_ || !b_.loaded) return;
  dirty_ = false;
  frame_.clear();
  const Picture picture{b_.dc.pixels, b_.dc.pitch, b_.dc.width, b_.dc.height};
  std::string title;
  // The flag makes the first paint send the title even when the caption is empty and so equals
  // title_.
  if (!titleSent_ || caption_ != title_) {
    title_ = caption_;
    titleSent_ = true;
    title = TitleSequence(title_);
  }
  painter_->Paint(picture, b_.dc.background, caption_, frame_, title);
  if (!frame_.empty()) {
    device_.Queue(std::move(frame_));
    Send();
  }
}

void Session::Send() {
  std::string problem;
  // Only the first failure is recorded, so a later one cannot replace the reason reported at the
  // end.
  if (!device_.Send(problem) && !gone_) {
    gone_ = true;
    goneReason_ = "the terminal went away: " + problem;
  }
}

bool Session::OverClientArea(int column, int row) const {
  const int pictureRow = painter_->PictureRow();
  // The client area and the terminal can differ after a resize, so both limits count. With the bar
  // and 46 pixel rows, row 23 gives 2 * 22 = 44 and is inside; row 0 is the bar and is not.
  return column >= 0 && column < b_.clientWidth && column < columns_ && row >= pictureRow && row < rows_ &&
         2 * (row - pictureRow) < b_.clientHeight;
}

void Session::Dispatch(const InputEvent& event) {
  const bool activity = event.kind == InputEvent::Kind::Key || event.kind == InputEvent::Kind::MousePress ||
                        event.kind == InputEvent::Kind::Wheel;
  // A form that ends on activity is unloaded here before its own key or click handlers see the
  // event. A mouse release does not count as activity.
  if (event.kind == InputEvent::Kind::Close || (b_.form.Properties().endOnActivity && activity)) {
    b_.form.Unload();
    return;
  }
  switch (event.kind) {
    case InputEvent::Kind::Key:
      b_.form.Form_KeyDown(event.key);
      break;
    case InputEvent::Kind::MousePress:
      // The tests run in this order so that doubleClick_ hears only of left presses over the
      // client area; a press on the bar cannot become half of a double-click.
      if (event.button == 0 && OverClientArea(event.column, event.row) &&
          clicks_.Press(doubleClick_.Press(event.column, event.row, Clock::now()))) {
        b_.form.Form_DblClick();
      }
      break;
    case InputEvent::Kind::MouseRelease:
      // Left releases outside the client area are passed on too, so that clicks_ learns how each
      // press ended.
      if (event.button == 0 && clicks_.Release(OverClientArea(event.column, event.row))) {
        b_.form.Form_Click();
      }
      break;
    default:
      break;
  }
}

void Session::Resized() {
  if (FitTerminal()) {
    b_.dc.Clear();
    b_.form.Form_Resize();
  }
  // Must follow FitTerminal, which replaces the painter. The whole screen is repainted even when
  // the client area stayed the same.
  painter_->Invalidate();
  dirty_ = true;
}

int Session::Run() {
  std::string problem;
  if (!device_.Open(problem)) {
    Report("cannot draw in the terminal: " + problem);
    return 1;
  }
  int columns = 0;
  int rows = 0;
  // Checked before Enter, so the message goes to a terminal not yet switched over. If the size
  // cannot be read, the check is skipped.
  if (device_.Size(columns, rows) && (columns < kFewestColumns || rows < kFewestRows)) {
    Report("cannot draw in the terminal: it has " + std::to_string(columns) + " x " + std::to_string(rows) +
           " cells, fewer than " + std::to_string(kFewestColumns) + " x " + std::to_string(kFewestRows));
    return 1;
  }
  // Declared before Enter, so it lives until after Leave has put the terminal back.
  SignalPipe signals;
  mode_ = ColourModeFor(std::getenv("COLORTERM"));
  caption_ = software::WideToUtf8(b_.form.Properties().caption);
  b_.dc.background = software::OleColourToPixel(b_.form.Properties().backColor);
  b_.dc.presentHook = MarkDirty;
  b_.dc.owner = this;
  // Entered first: the painter moves the cursor by line feeds only on
  // a terminal in raw mode.
  device_.Enter();
  FitTerminal();
  // Set before Form_Load so that a form unloading itself there is noticed by the test after it.
  b_.loaded = true;
  b_.form.Form_Load();
  if (b_.loaded) {
    // Shown: the background until the first frame.
    b_.dc.Clear();
  }
  // Read after Form_Load, which may have set the interval; 0 leaves the timer off.
  const std::chrono::milliseconds interval(b_.form.Properties().timer1Interval);
  b_.timerRunning = interval.count() > 0;
  TimerGrid timer(interval, Clock::now());
  std::vector<InputEvent> events;
  Clock::time_point escapeSince{};
  while (b_.loaded) {
    if (b_.timerRunning && timer.Due(Clock::now())) {
      b_.form.Timer1_Timer();
      timer.Ran(Clock::now());
    }
    Paint();
    if (gone_) break;
    if (!b_.loaded) break;
    // Wait for the next tick, input, a signal, or room to send.
    Clock::duration wait = b_.timerRunning ? timer.Remaining(Clock::now()) : std::chrono::hours(1);
    if (decoder_.Pending()) {
      // An Escape that came 20 ms ago leaves at most 30 ms to wait.
      wait = std::min<Clock::duration>(wait, escapeSince + kEscapeWait - Clock::now());
    }
    // ppoll rejects a negative timeout with EINVAL, which would end the loop below.
    if (wait < Clock::duration::zero()) wait = Clock::duration::zero();
    // POLLOUT is asked for only with bytes queued; otherwise a writable terminal would wake the
    // loop at once, again and again.
    pollfd fds[2] = {{signals.Fd(), POLLIN, 0}, {device_.Fd(), static_cast<short>(POLLIN | (device_.HasQueued() ? POLLOUT : 0)), 0}};
    // The nanoseconds must stay below one second: 1.25 s becomes 1 s and 250,000,000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(wait);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
    const int ready = ppoll(fds, 2, &timeout, nullptr);
    if (ready < 0 && errno != EINTR) break;
    bool close = false;
    bool resize = false;
    if ((fds[0].revents & POLLIN) != 0) signals.Drain(close, resize);
    if (close) {
      b_.form.Unload();
      break;
    }
    if (resize) Resized();
    if ((fds[1].revents & POLLOUT) != 0) Send();
    // A hang-up or error is read as well, since the result of read tells why the terminal went
    // away.
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char bytes[512];
      const ssize_t got = read(device_.Fd(), bytes, sizeof bytes);
      if (got > 0) {
        const bool wasPending = decoder_.Pending();
        events.clear();
        decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), events);
        // The wait starts when input first becomes incomplete; further bytes that leave it
        // incomplete do not restart it.
        if (decoder_.Pending() && !wasPending) escapeSince = Clock::now();
        for (const InputEvent& event : events) {
          // A handler may unload the form, and the events left in the batch are then dropped.
          if (!b_.loaded) break;
          Dispatch(event);
        }
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        gone_ = true;
        goneReason_ = std::string("the terminal went away: ") + (got == 0 ? "end of input" : std::strerror(errno));
      }
    } else if (decoder_.Pending() && Clock::now() - escapeSince >= kEscapeWait) {
      events.clear();
      decoder_.Timeout(events);
      for (const InputEvent& event : events) {
        if (!b_.loaded) break;
        Dispatch(event);
      }
    }
    if (gone_) break;
  }
  // Still loaded when the terminal went away or ppoll failed, so the form is unloaded here.
  if (b_.loaded) b_.form.Unload();
  device_.Leave(gone_ ? std::chrono::milliseconds(0) : kLeavePatience);
  for (const std::string& message : messages_) Report(message);
  if (gone_) {
    Report(goneReason_);
    return 1;
  }
  return 0;
}

}  // namespace

int Run(const FormBinding& binding) {
  Session session(binding);
  // Set before the session runs, so that Form_Load can already change the caption or show a
  // message.
  g_session = &session;
  const int status = session.Run();
  g_session = nullptr;
  return status;
}

bool SetCaption(const void* window, std::wstring_view text) {
  return g_session != nullptr && g_session->SetCaption(window, text);
}

bool IsRunning() { return g_session != nullptr; }

void ShowMessage(std::string_view text) {
  if (g_session != nullptr) g_session->KeepMessage(text);
}

}  // namespace platform::terminal
