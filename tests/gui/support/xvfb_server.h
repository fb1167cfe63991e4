#pragma once

// An X server of its own for one test: Xvfb on a free display number,
// optionally with a window manager.

#include <chrono>
#include <string>
#include <vector>

#include "support/process.h"

namespace gui_test {

class XvfbServer {
 public:
  // Starts Xvfb with one screen of `screen` (width x height x depth; keep 24
  // bits so colours read back exactly) and waits until it accepts
  // connections; `arguments` go to Xvfb as well (e.g. "-extension",
  // "MIT-SHM" for a server without shared-memory images, as a remote display
  // is). Throws std::runtime_error when it does not come up.
  explicit XvfbServer(const std::string& screen = "1024x768x24",
                      std::chrono::milliseconds timeout = std::chrono::seconds(20),
                      const std::vector<std::string>& arguments = {});
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  // Ends the server (and the window manager); its clients lose their
  // connection, as when a server goes away under them.
  void Stop();

  // The display name, e.g. ":5".
  const std::string& Display() const { return display_; }
  // DISPLAY for a program on this server, and no session bus (without one
  // SDL keeps trying to start it).
  Environment ProgramEnvironment() const;

  // Starts evilwm on the server and waits until it manages the screen.
  void StartWindowManager(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool HasWindowManager() const { return windowManager_.Started(); }

 private:
  std::string display_;
  Process server_;
  Process windowManager_;
};

}  // namespace gui_test
