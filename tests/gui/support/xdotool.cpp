/*
 * Turns each mouse or keyboard action into one xdotool process: the methods build a command line
 * and hand it to Run, which throws when the command does not succeed. Nothing but the environment
 * is kept between calls, so a button pressed by PressAt stays down until a later ReleaseAt or
 * click lets it go.
 */
#include "support/xdotool.h"

#include <stdexcept>

namespace gui_test {

void XdoTool::Run(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ExitStatus status = RunCommand(argv, environment_, std::chrono::seconds(10));
  if (!status.Succeeded()) {
    throw std::runtime_error("xdotool failed: " + status.Describe());
  }
}

void XdoTool::ClickAt(int x, int y) const {
  Run({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void XdoTool::MoveTo(int x, int y) const { Run({"mousemove", std::to_string(x), std::to_string(y)}); }

void XdoTool::Click(int button) const { Run({"click", std::to_string(button)}); }

void XdoTool::DoubleClickAt(int x, int y) const {
  Run({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"});
}

void XdoTool::PressAt(int x, int y) const {
  Run({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
}

void XdoTool::ReleaseAt(int x, int y) const {
  Run({"mousemove", std::to_string(x), std::to_string(y), "mouseup", "1"});
}

void XdoTool::Focus(WindowId window) const { Run({"windowfocus", "--sync", std::to_string(window)}); }

void XdoTool::Key(WindowId window, const std::string& key) const {
  // xdotool runs both commands in one process, and --sync holds the key back until the window has
  // the focus.
  Run({"windowfocus", "--sync", std::to_string(window), "key", key});
}

}  // namespace gui_test
