#pragma once

// A Wayland compositor that draws no window frames, for one test: headless
// weston, which offers no server-side decorations (as GNOME's compositor
// does not). Under root it runs as the unprivileged account
// (tests/test_account.h), as sway does in sway_session.h.

#include <chrono>
#include <filesystem>
#include <string>

#include "support/process.h"

namespace gui_test {

class WestonSession {
 public:
  // Starts weston and waits until a client can connect and be answered.
  // Throws std::runtime_error when it does not come up.
  explicit WestonSession(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;
  ~WestonSession();

  // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for a program on this compositor;
  // no X display and no session bus.
  Environment ProgramEnvironment() const;

 private:
  std::filesystem::path folder_;  // HOME of weston; run/ is its XDG_RUNTIME_DIR
  Process weston_;
};

}  // namespace gui_test
