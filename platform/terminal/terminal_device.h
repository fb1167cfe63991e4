#pragma once

// The terminal on standard output, as a form's screen: opened afresh so that
// its writes can be non-blocking without changing the descriptor the shell
// shares with us, switched to raw input, and put back as it was on every
// ending (the main screen, the cursor, no mouse reports, the colours, the
// title and the line settings).

#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

namespace platform::terminal {

class TerminalDevice {
 public:
  TerminalDevice() = default;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;
  // Restores the terminal if Leave has not.
  ~TerminalDevice();

  // Opens the terminal on standard output. False, with `problem` set, when
  // standard output is no terminal or cannot be opened.
  bool Open(std::string& problem);
  // Raw input, then the alternate screen, the cursor hidden, line wrap off,
  // mouse reports in SGR form, the terminal's title saved.
  void Enter();
  // Everything Enter changed, put back; what is still queued is sent first
  // for up to `patience`, so that no escape sequence is left half-sent.
  void Leave(std::chrono::milliseconds patience);

  int Fd() const { return fd_; }
  // Whether the terminal gets the bytes as they are sent (after Enter):
  // then a line feed only moves the cursor down.
  bool OutputUnprocessed() const { return outputUnprocessed_; }
  // The size in cells; false when the terminal does not say.
  bool Size(int& columns, int& rows) const;

  // Queues `bytes` to send after what is queued already.
  void Queue(std::string_view bytes) { queued_.append(bytes); }
  // The same, taking the string's storage when nothing is queued (a
  // frame is not copied); `bytes` is left empty.
  void Queue(std::string&& bytes);
  bool HasQueued() const { return sent_ < queued_.size(); }
  std::size_t QueuedBytes() const { return queued_.size() - sent_; }
  // Sends what the terminal takes now without waiting. False when the
  // terminal is gone (EIO, EPIPE, ...), with `problem` set.
  bool Send(std::string& problem);

 private:
  // Sends everything queued, waiting up to `patience` in all.
  bool SendAll(std::chrono::milliseconds patience);

  int fd_ = -1;
  bool entered_ = false;
  bool rawSet_ = false;
  bool outputUnprocessed_ = false;
  termios saved_{};
  std::string queued_;
  std::size_t sent_ = 0;
};

}  // namespace platform::terminal
