/*
 * Starts a private Xvfb, learns its display number through a pipe and leaves the constructor
 * normally only once a test connection has succeeded. The display name built there goes into
 * ProgramEnvironment, which the window manager is started with too, so StartWindowManager needs a
 * server that is still running.
 */
#include "support/xvfb_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

#include "support/poll.h"
#include "support/x_display.h"

namespace gui_test {

namespace {

constexpr int kDisplayFdInChild = 9;

// Reads the display number that Xvfb writes to its -displayfd once it is ready.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  std::string text;
  const auto deadline = Clock::now() + timeout;
  // The number may arrive in pieces, so text grows until the newline: "1" then "2\n" gives "12",
  // while "12" without a newline gives an empty string. The time left is worked out afresh on each
  // pass, so early wakeups do not extend the deadline.
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      break;
    }
    pollfd waitFor{fd, POLLIN, 0};
    if (poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) {
      continue;
    }
    char buffer[32];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  const auto end = text.find('\n');
  return end == std::string::npos ? std::string{} : text.substr(0, end);
}

}  // namespace

XvfbServer::XvfbServer(const std::string& screen, std::chrono::milliseconds timeout,
                       const std::vector<std::string>& arguments) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make a pipe for Xvfb");
  }
  try {
    std::vector<std::string> command{"Xvfb", "-displayfd", std::to_string(kDisplayFdInChild), "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    server_ = Process::Spawn(command, {}, {{fds[1], kDisplayFdInChild}});
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // While this process held its own write end, the pipe could not report end of file, and an Xvfb
  // that exits early would be noticed only at the timeout.
  close(fds[1]);
  const std::string number = ReadDisplayNumber(fds[0], timeout);
  close(fds[0]);
  if (number.empty()) {
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + number;
  // This wait gets the full timeout again, so the constructor can take about twice that long.
  const bool accepts = WaitUntil(
      [this] {
        ::Display* connection = XOpenDisplay(display_.c_str());
        if (connection == nullptr) {
          return false;
        }
        XCloseDisplay(connection);
        return true;
      },
      timeout, 10ms);
  if (!accepts) {
    throw std::runtime_error("Xvfb on " + display_ + " does not accept connections");
  }
}

XvfbServer::~XvfbServer() { Stop(); }

void XvfbServer::Stop() {
  // The window manager is a client of the server, so it is stopped while its connection still
  // stands.
  windowManager_.Stop(SIGTERM, 2000ms);
  server_.Stop(SIGTERM, 3000ms);
}

Environment XvfbServer::ProgramEnvironment() const {
  return {{"DISPLAY", display_}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
}

void XvfbServer::StartWindowManager(std::chrono::milliseconds timeout) {
  windowManager_ = Process::Spawn({"evilwm", "--fn", "fixed"}, ProgramEnvironment());
  XDisplay display(display_);
  if (!WaitUntil([&] { return display.WindowManagerRunning(); }, timeout, 10ms)) {
    throw std::runtime_error("the window manager did not start on " + display_);
  }
}

}  // namespace gui_test
