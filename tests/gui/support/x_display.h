#pragma once

// A test's own connection to an X server: finding a program's windows,
// reading their captions, properties and geometry, capturing their client
// area's pixels and asking them to close, as a person or window manager would.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

struct _XDisplay;

namespace gui_test {

using WindowId = unsigned long;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Pixels as 0x00RRGGBB words, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool Empty() const { return pixels.empty(); }
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// WM_NORMAL_HINTS: sizes the window asks the window manager to keep to.
struct SizeHints {
  bool hasMinimum = false;
  bool hasMaximum = false;
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;
  int maxHeight = 0;
};

class XDisplay {
 public:
  // Connects; throws std::runtime_error when the server cannot be reached.
  // X errors (say, a window that has just gone) are ignored, not fatal.
  explicit XDisplay(const std::string& name);
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  ~XDisplay();

  _XDisplay* Handle() const { return display_; }
  Rect Screen() const;

  // Every window below the root, depth first.
  std::vector<WindowId> AllWindows() const;
  std::optional<std::uint32_t> Pid(WindowId window) const;  // _NET_WM_PID
  bool Exists(WindowId window) const;
  bool IsOnScreen(WindowId window) const;

  // Polls until a window satisfies `match`, up to `timeout`.
  std::optional<WindowId> WaitForWindow(const std::function<bool(WindowId)>& match,
                                        std::chrono::milliseconds timeout) const;
  // A window of the process (by _NET_WM_PID); when `viewable`, only once it is on screen.
  std::optional<WindowId> WaitForWindowOfPid(pid_t pid, std::chrono::milliseconds timeout,
                                             bool viewable = true) const;
  // A window whose caption matches `pattern` (for programs whose windows
  // belong to another process, such as Wine's).
  std::optional<WindowId> WaitForWindowTitled(const std::regex& pattern, std::chrono::milliseconds timeout,
                                              bool viewable = true) const;

  // The UTF-8 caption: _NET_WM_NAME, else WM_NAME; empty when neither is set.
  std::string Caption(WindowId window) const;
  // The window's own area (a program's client area) in root coordinates.
  Rect Geometry(WindowId window) const;
  // The pixels of the window's area as the screen shows them; empty when
  // the window is not viewable or not wholly on screen.
  Image Capture(WindowId window) const;
  // Whether the pointer, where it is now, shows nothing (its image is
  // wholly transparent).
  bool PointerIsHidden() const;

  // Names of the atoms in an ATOM-list property, such as _NET_WM_STATE.
  std::vector<std::string> AtomNames(WindowId window, const std::string& property) const;
  // A format-32 property's values, such as _MOTIF_WM_HINTS or _NET_WM_ICON.
  std::vector<long> LongValues(WindowId window, const std::string& property) const;
  SizeHints NormalHints(WindowId window) const;

  // Replaces the server's resource database (RESOURCE_MANAGER on the root
  // window, such as "Xft.dpi:\t120\n"); programs read it when they connect.
  void SetResources(const std::string& resources) const;

  // Maps a plain window of this connection's own, as another client's
  // window would be; it lives as long as the connection.
  WindowId MapPlainWindow(int width, int height) const;
  // Sends WM_DELETE_WINDOW, as a window manager does for the close button.
  void SendDeleteWindow(WindowId window) const;
  // Whether some client holds the root's substructure redirection (a window manager runs).
  bool WindowManagerRunning() const;

 private:
  unsigned long Atom(const std::string& name) const;
  _XDisplay* display_ = nullptr;
};

// Records every caption that the windows show, from the moment each window
// is created. Make it before starting the program; call Poll() while waiting.
class CaptionRecorder {
 public:
  explicit CaptionRecorder(const std::string& displayName);
  CaptionRecorder(const CaptionRecorder&) = delete;
  CaptionRecorder& operator=(const CaptionRecorder&) = delete;
  ~CaptionRecorder();

  // Handles what has arrived so far.
  void Poll();
  // The captions `window` has shown, in order, without repeats.
  std::vector<std::string> CaptionsOf(WindowId window) const;

 private:
  void Record(WindowId window);
  XDisplay display_;
  std::map<WindowId, std::vector<std::string>> captions_;
};

}  // namespace gui_test
