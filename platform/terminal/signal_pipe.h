#pragma once

// The signals a form in a terminal answers, as bytes on a pipe that its
// loop polls: SIGINT, SIGTERM and SIGHUP ask it to close, SIGWINCH says the
// terminal has a new size. SIGPIPE is ignored, so that a terminal gone away
// is a failed write. Everything is put back as it was on destruction.

#include <signal.h>

namespace platform::terminal {

class SignalPipe {
 public:
  enum : char { kClose = 'c', kResize = 'r' };

  SignalPipe();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  bool Valid() const { return read_ >= 0; }
  int Fd() const { return read_; }
  // Reads what has arrived: whether a close was asked, a resize was signalled.
  void Drain(bool& close, bool& resize);

 private:
  int read_ = -1;
  struct sigaction saved_[5]{};
};

}  // namespace platform::terminal
