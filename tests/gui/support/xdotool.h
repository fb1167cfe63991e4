#pragma once

// Mouse and keyboard input through xdotool, as a person would give it.

#include <string>

#include "support/process.h"
#include "support/x_display.h"

namespace gui_test {

class XdoTool {
 public:
  // `environment` names the display (XvfbServer::ProgramEnvironment()).
  explicit XdoTool(Environment environment) : environment_(std::move(environment)) {}

  // Moves the pointer to (x, y) on the screen and clicks the left button.
  void ClickAt(int x, int y) const;
  // Moves the pointer to (x, y) on the screen.
  void MoveTo(int x, int y) const;
  // Presses and releases mouse button `button` (1 left, 2 middle, 3 right,
  // 4 and 5 the wheel) where the pointer is.
  void Click(int button) const;
  // Two left clicks in quick succession: a double-click.
  void DoubleClickAt(int x, int y) const;
  // Moves the pointer to (x, y) and presses the left button, or releases it.
  void PressAt(int x, int y) const;
  void ReleaseAt(int x, int y) const;
  // Gives the window the keyboard focus.
  void Focus(WindowId window) const;
  // Presses and releases a key (xdotool's key names: "Return", "a", ...)
  // with the window focused.
  void Key(WindowId window, const std::string& key) const;
  // Any other xdotool command (e.g. windowmove, windowunmap), to its end.
  void Run(const std::vector<std::string>& arguments) const;

 private:
  Environment environment_;
};

}  // namespace gui_test
