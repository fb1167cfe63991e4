/*
 * Turns signals into bytes on a non-blocking pipe, so that they are handled in the loop and not
 * inside a handler. The constructor installs the handlers after opening the pipe, OnSignal writes
 * a byte for each signal through the global g_write, and Drain turns the bytes into flags. The
 * handler keeps errno for the code it interrupts.
 */
#include "platform/terminal/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace platform::terminal {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE};
int g_write = -1;

extern "C" void OnSignal(int signal) {
  const int saved = errno;
  const char byte = signal == SIGWINCH ? SignalPipe::kResize : SignalPipe::kClose;
  if (g_write >= 0) {
    [[maybe_unused]] const ssize_t ignored = write(g_write, &byte, 1);
  }
  errno = saved;
}

}  // namespace

SignalPipe::SignalPipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  read_ = ends[0];
  g_write = ends[1];
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction action {};
    sigaction(kSignals[i], nullptr, &saved_[i]);
    // A signal ignored on entry (nohup, a background job) stays so.
    if (saved_[i].sa_handler == SIG_IGN) continue;
    action.sa_handler = kSignals[i] == SIGPIPE ? SIG_IGN : OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kSignals[i], &action, nullptr);
  }
}

SignalPipe::~SignalPipe() {
  if (read_ < 0) {
    return;
  }
  // The old actions come back before the pipe is closed, so OnSignal cannot write to a closed
  // descriptor.
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &saved_[i], nullptr);
  }
  close(g_write);
  g_write = -1;
  close(read_);
}

void SignalPipe::Drain(bool& close, bool& resize) {
  char bytes[64];
  ssize_t got = 0;
  // The flags are only ever raised; the empty pipe ends the loop, as its reads do not block.
  while ((got = read(read_, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < got; ++i) {
      close = close || bytes[i] == kClose;
      resize = resize || bytes[i] == kResize;
    }
  }
}

}  // namespace platform::terminal
