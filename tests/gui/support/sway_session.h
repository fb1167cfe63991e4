#pragma once

// A Wayland compositor of its own for one test: headless sway (pixman
// renderer) with one 1024 x 768 output at a given scale, windows floating at
// their own size. Compositors refuse to run as root, so under root sway runs
// as the unprivileged account (tests/test_account.h); its clients (the
// program, grim, swaymsg, the pointer) connect to its socket as the test's
// own user.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/x_display.h"

namespace gui_test {

// A window as sway's tree shows it: its title and its content (the client
// area, without sway's border) in points of the output layout.
struct SwayWindow {
  long id = 0;
  std::string title;
  Rect content;
  bool floating = false;
};

class SwaySession {
 public:
  // Starts sway on an output of `outputWidth` x `outputHeight` pixels and
  // waits until its Wayland and IPC sockets answer. Throws
  // std::runtime_error when it does not come up.
  explicit SwaySession(double scale = 1, std::chrono::milliseconds timeout = std::chrono::seconds(20),
                       int outputWidth = 1024, int outputHeight = 768);
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;
  ~SwaySession();

  // Ends sway; its clients lose their connection, as when a compositor goes
  // away under them.
  void Stop();

  double Scale() const { return scale_; }
  pid_t Pid() const { return sway_.Pid(); }
  // WAYLAND_DISPLAY: the socket's name in the session's runtime folder.
  const std::string& Socket() const { return socket_; }
  // The output layout in points: its pixels divided by the scale (a
  // fractional one such as 1.5 is the compositor's; its clients see 2).
  Rect Layout() const;
  // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for a program on this compositor, no
  // X display (so the program cannot fall back to one) and no session bus.
  Environment ProgramEnvironment() const;

  // The window of the process `pid`, when sway shows one.
  std::optional<SwayWindow> WindowOfPid(pid_t pid) const;
  // The rectangle (points of the layout) as the output's pixels: at scale 2,
  // twice as many each way. Empty when grim cannot take it.
  Image Capture(const Rect& points) const;

  // Pointer input through a virtual pointer (tests/gui/wayland); points of
  // the layout.
  bool ClickAt(int x, int y) const;
  bool DoubleClickAt(int x, int y) const;
  // The pointer to (x, y); the left button down or up where it is.
  bool MoveTo(int x, int y) const;
  bool Press() const { return Pointer({"press"}); }
  bool Release() const { return Pointer({"release"}); }
  // A key pressed and released (an XKB key name: "q", "Escape", "Return")
  // through a virtual keyboard (wtype), to the focused window.
  bool Key(const std::string& key) const;
  // What sway's close button does: asks the window to close (xdg_toplevel.close).
  bool Close(long windowId) const;

  // Runs a client of this compositor to its end and returns what it wrote on
  // stdout; nothing when it failed or timed out.
  std::optional<std::string> Output(const std::vector<std::string>& argv) const;

 private:
  bool Pointer(const std::vector<std::string>& steps) const;
  void StartPointer();
  double scale_;
  int outputWidth_;
  int outputHeight_;
  std::filesystem::path folder_;  // HOME of sway; run/ is its XDG_RUNTIME_DIR
  std::string socket_;            // WAYLAND_DISPLAY
  std::string ipcSocket_;         // SWAYSOCK
  Process sway_;
  // The virtual pointer, there from the start so that every program finds it
  // on the seat, driven one line of steps at a time.
  Process pointer_;
  int pointerIn_ = -1;
  int pointerOut_ = -1;
};

// Records every title a window shows, in order, from sway's window events
// (swaymsg -t subscribe), so that no caption is missed between two looks.
class SwayTitleRecorder {
 public:
  explicit SwayTitleRecorder(const SwaySession& session);
  SwayTitleRecorder(const SwayTitleRecorder&) = delete;
  SwayTitleRecorder& operator=(const SwayTitleRecorder&) = delete;
  ~SwayTitleRecorder();

  // Waits until the window of `pid` has shown at least `count` titles, or
  // `timeout`; returns them all, without repeats.
  std::vector<std::string> WaitForTitles(pid_t pid, std::size_t count, std::chrono::milliseconds timeout);

 private:
  void Read();
  Process subscriber_;
  int fd_ = -1;
  std::string pending_;
  std::vector<std::pair<pid_t, std::string>> titles_;
};

}  // namespace gui_test
