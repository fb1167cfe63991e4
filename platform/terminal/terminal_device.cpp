#include "platform/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::terminal {

namespace {

// Title saved (XTWINOPS 22), alternate screen, cursor hidden, no line wrap
// (so that the bottom right cell never scrolls), mouse press and release
// reports in SGR form.
constexpr std::string_view kEnter = "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1000h\x1b[?1006h";
// CAN ends any sequence left half-sent; then the reverse of kEnter, the
// colours reset and the title restored (XTWINOPS 23).
constexpr std::string_view kLeave =
    "\x18\x1b[?2026l\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[23;0t";

}  // namespace

TerminalDevice::~TerminalDevice() {
  Leave(std::chrono::milliseconds(500));
  if (fd_ >= 0) {
    close(fd_);
  }
}

bool TerminalDevice::Open(std::string& problem) {
  if (isatty(STDOUT_FILENO) != 1) {
    problem = "standard output is not a terminal";
    return false;
  }
  // A description of our own: O_NONBLOCK on the shell's would stay after we end.
  fd_ = open("/proc/self/fd/1", O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    const char* name = ttyname(STDOUT_FILENO);
    if (name != nullptr) fd_ = open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (fd_ < 0) {
    problem = std::string("cannot open the terminal: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void TerminalDevice::Enter() {
  if (tcgetattr(fd_, &saved_) == 0) {
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Nothing we send needs the output processed (no newlines), and the
    // terminal driver copies unprocessed output much faster.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawSet_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
    // tcsetattr succeeds when any of the changes is made: read back
    // whether output is sent unprocessed.
    termios now{};
    outputUnprocessed_ = rawSet_ && tcgetattr(fd_, &now) == 0 && (now.c_oflag & OPOST) == 0;
  }
  Queue(kEnter);
  entered_ = true;
}

void TerminalDevice::Leave(std::chrono::milliseconds patience) {
  if (!entered_) {
    return;
  }
  entered_ = false;
  const auto half = patience / 2;
  if (!SendAll(half)) {
    // What did not go is dropped; CAN at the start of kLeave ends it.
    queued_.clear();
    sent_ = 0;
  }
  Queue(kLeave);
  SendAll(half);
  if (rawSet_) {
    tcsetattr(fd_, TCSANOW, &saved_);
    rawSet_ = false;
    outputUnprocessed_ = false;
  }
}

bool TerminalDevice::Size(int& columns, int& rows) const {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

void TerminalDevice::Queue(std::string&& bytes) {
  if (HasQueued()) {
    queued_.append(bytes);
  } else {
    queued_.swap(bytes);
    sent_ = 0;
  }
  bytes.clear();
}

bool TerminalDevice::Send(std::string& problem) {
  while (sent_ < queued_.size()) {
    const ssize_t wrote = write(fd_, queued_.data() + sent_, queued_.size() - sent_);
    if (wrote > 0) {
      sent_ += static_cast<std::size_t>(wrote);
      // The terminal took less than it was given: it has no room for
      // more until its reader catches up, so asking again now would only
      // be told to wait.
      if (sent_ < queued_.size()) return true;
      continue;
    }
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    }
    problem = std::strerror(wrote < 0 ? errno : EIO);
    queued_.clear();
    sent_ = 0;
    return false;
  }
  queued_.clear();
  sent_ = 0;
  return true;
}

bool TerminalDevice::SendAll(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::string problem;
  while (HasQueued()) {
    if (!Send(problem)) {
      return false;
    }
    if (!HasQueued()) {
      break;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd out{fd_, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left.count()));
  }
  return true;
}

}  // namespace platform::terminal
