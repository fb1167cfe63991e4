/*
 * Runs a program on a pseudo-terminal and keeps libvterm's picture of what it draws. The
 * constructor forks the program with the pty as its controlling terminal, then Pump reads the
 * master side and Feed passes the output on in whole frames. Every waiting method goes through
 * Pump, so the screen, modes, title and frame counts change only while the test waits. libvterm
 * reports modes and title changes back through static callbacks that carry the PtyTerminal
 * pointer.
 */
#include "support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace terminal_test {

namespace {

constexpr std::string_view kFrameEnd = "\x1b[?2026l";

int OnSetTermProp(VTermProp prop, VTermValue* value, void* user) {
  static_cast<PtyTerminal*>(user)->OnTermProp(static_cast<int>(prop), value);
  return 1;
}

int OnCsi(const char* leader, const long args[], int count, const char* /*intermediate*/, char command, void* user) {
  static_cast<PtyTerminal*>(user)->OnUnrecognisedCsi(leader, args, count, command);
  return 1;
}

// Filled by position: the fourth slot is the one for terminal properties, and a null slot means
// the event is not reported.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, OnSetTermProp, nullptr, nullptr, nullptr, nullptr,
};
const VTermParserCallbacks kFallbacks = {nullptr, nullptr, nullptr, OnCsi, nullptr, nullptr, nullptr};

std::uint32_t Rgb(const VTermColor& colour) {
  return static_cast<std::uint32_t>(colour.rgb.red) << 16 | static_cast<std::uint32_t>(colour.rgb.green) << 8 |
         colour.rgb.blue;
}

// The two pixels a cell shows: "▀" the foreground over the background, "▄"
// the other way round, "█" the foreground, anything else the background.
CellColours CellAt(VTermScreen* screen, int column, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
  CellColours colours;
  // The first code point decides the split; the default case also covers an empty cell, whose code
  // point is 0.
  colours.glyph = cell.chars[0];
  const VTermColor& fg = cell.fg;
  const VTermColor& bg = cell.bg;
  colours.indexed = VTERM_COLOR_IS_INDEXED(&bg) || VTERM_COLOR_IS_INDEXED(&fg);
  const auto value = [&](const VTermColor& c) -> std::uint32_t {
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : Rgb(c);
  };
  switch (cell.chars[0]) {
    case 0x2580: colours.top = value(fg); colours.bottom = value(bg); break;
    case 0x2584: colours.top = value(bg); colours.bottom = value(fg); break;
    case 0x2588: colours.top = colours.bottom = value(fg); break;
    default: colours.top = colours.bottom = value(bg); break;
  }
  // The cell's colours come without reverse applied, so a reversed "▀" in red on blue ends up blue
  // on top and red below.
  if (cell.attrs.reverse) std::swap(colours.top, colours.bottom);
  return colours;
}

}  // namespace

// Uses a throwaway emulator without frame handling. The cell at (column, row) lands at index (row
// - firstRow) * columns + column: with 80 columns and firstRow 1, cell (3, 2) is number 83.
std::vector<CellColours> CellsOfText(const std::string& bytes, int columns, int rows, int firstRow) {
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());
  std::vector<CellColours> cells;
  for (int row = firstRow; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) cells.push_back(CellAt(screen, column, row));
  }
  vterm_free(vt);
  return cells;
}

std::string ExitStatus::Describe() const {
  return exited ? "exit status " + std::to_string(code) : "killed by signal " + std::to_string(code);
}

PtyTerminal::PtyTerminal(const Launch& launch) : columns_(launch.columns), rows_(launch.rows) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
  // Copied at once, because ptsname returns a static buffer that a later call overwrites.
  const std::string slave = ptsname(master_);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  // Set before the fork, so the program finds the right size the first time it asks.
  ioctl(master_, TIOCSWINSZ, &size);
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");

  // Everything the child needs, made before fork.
  std::vector<std::string> environment;
  // Inherited entries named in launch.environment are left out here; the next loop adds those with
  // a value. A null value therefore unsets the name, and no name appears twice because of an
  // override.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [set, value] : launch.environment) replaced = replaced || set == name;
    if (!replaced) environment.push_back(text);
  }
  for (const auto& [name, value] : launch.environment) {
    if (value != nullptr) environment.push_back(name + "=" + value);
  }
  // These pointers go into the strings of `environment`, which must not grow or change from here
  // on.
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = launch.argv;
  std::vector<char*> argv;
  for (auto& word : argvCopy) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // A session of its own whose controlling terminal is the pty.
    setsid();
    if (launch.ignoreHangup) signal(SIGHUP, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after prctl. If it died earlier, the child
    // already has another parent and leaves here.
    if (getppid() != parent) _exit(126);
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(126);
    ioctl(fd, TIOCSCTTY, 0);
    // The duplicates on 0, 1 and 2 lack close-on-exec and survive execve, while the master and the
    // pipe's own descriptors close by themselves.
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(launch.errorsOnTerminal ? fd : errorPipe[1], 2);
    // If open returned 0, 1 or 2, closing it would take away a standard stream.
    if (fd > 2) close(fd);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(errorPipe[1]);
  errors_ = errorPipe[0];
  // Both descriptors are non-blocking, so Errors() can drain what is there and return while the
  // program still runs.
  fcntl(errors_, F_SETFL, O_NONBLOCK);
  fcntl(master_, F_SETFL, O_NONBLOCK);

  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  // Without the alternate buffer libvterm would not honour the program's switch to it, and
  // altScreen_ would stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_set_unrecognised_fallbacks(screen_, &kFallbacks, this);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  // Once status_ is set the process has been reaped and its pid may belong to another, so no
  // signal is sent. WaitForExit keeps reading meanwhile, which lets a program blocked on output
  // finish.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGTERM);
    if (!WaitForExit(5s)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (master_ >= 0) close(master_);
  if (errors_ >= 0) close(errors_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtyTerminal::OnTermProp(int prop, const void* value) {
  const auto& v = *static_cast<const VTermValue*>(value);
  switch (prop) {
    case VTERM_PROP_ALTSCREEN: altScreen_ = v.boolean != 0; break;
    case VTERM_PROP_CURSORVISIBLE: cursorVisible_ = v.boolean != 0; break;
    case VTERM_PROP_MOUSE: mouseMode_ = v.number; break;
    case VTERM_PROP_TITLE: title_ = v.string != nullptr ? v.string : ""; break;
    default: break;
  }
}

void PtyTerminal::OnUnrecognisedCsi(const char* leader, const long args[], int count, char command) {
  // Window operations 22 and 23 save and restore the title; "\x1b[22;0t" counts as one push. A
  // leader marks a private sequence, which is not counted.
  if (command == 't' && (leader == nullptr || *leader == '\0') && count >= 1) {
    if (CSI_ARG(args[0]) == 22) ++titlePushes_;
    if (CSI_ARG(args[0]) == 23) ++titlePops_;
  }
}

// A marker split between two reads is found once its rest arrives, as the tail stays in unframed_.
// For "A", marker, "B", the emulator gets "A" and the marker, frames_ rises by one, and "B" waits.
void PtyTerminal::Feed(const char* bytes, std::size_t length) {
  bytes_ += length;
  unframed_.append(bytes, length);
  // Up to the last frame's end; what follows waits for its own.
  std::size_t done = 0;
  for (std::size_t at = unframed_.find(kFrameEnd); at != std::string::npos; at = unframed_.find(kFrameEnd, done)) {
    const std::size_t upTo = at + kFrameEnd.size();
    vterm_input_write(vterm_, unframed_.data() + done, upTo - done);
    done = upTo;
    ++frames_;
    // Taken inside the loop, so several frames in one read each leave their own entry.
    bars_.push_back(RowText(0));
  }
  unframed_.erase(0, done);
}

void PtyTerminal::Pump(std::chrono::milliseconds time) {
  const auto deadline = Clock::now() + time;
  char buffer[65536];
  // The body runs at least once, so a time of 0 still polls and reads what is ready; `continue`
  // goes on to the deadline test.
  do {
    if (paused_ || master_ < 0) {
      std::this_thread::sleep_for(std::min<Clock::duration>(deadline - Clock::now(), 5ms));
      continue;
    }
    pollfd fd{master_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped at 0, since a negative timeout makes poll wait without limit.
    if (poll(&fd, 1, static_cast<int>(std::max<long>(left, 0))) <= 0) continue;
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      Feed(buffer, static_cast<std::size_t>(got));
    } else {
      // EIO: the program's side is closed; what was left before it went is
      // the whole rest of the output.
      if (!unframed_.empty()) {
        vterm_input_write(vterm_, unframed_.data(), unframed_.size());
        unframed_.clear();
      }
      // poll returns at once on a closed terminal, so this sleep keeps the loop from spinning.
      std::this_thread::sleep_for(std::min<Clock::duration>(deadline - Clock::now(), 5ms));
    }
  } while (Clock::now() < deadline);
}

bool PtyTerminal::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // Tested before the deadline, so the condition gets a last look after the final Pump, even
    // with a timeout of 0.
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    Pump(10ms);
  }
}

bool PtyTerminal::WaitForFrames(int more, std::chrono::milliseconds timeout) {
  // Counted from the frames fed so far: at 5 frames, asking for 2 more waits for the seventh.
  const int wanted = frames_ + more;
  return WaitFor([&] { return frames_ >= wanted; }, timeout);
}

std::optional<ExitStatus> PtyTerminal::WaitForExit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto deadline = Clock::now() + timeout;
  while (true) {
    int raw = 0;
    // A process can be reaped only once, hence the stored status_. exit(3) gives exited true and
    // code 3; death by SIGTERM gives exited false and code 15.
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      ExitStatus status;
      status.exited = WIFEXITED(raw);
      status.code = status.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
      status_ = status;
      // Output left at the end is read even from a paused terminal. An unfinished frame then goes
      // in as it is, without counting in frames_.
      const bool wasPaused = paused_;
      paused_ = false;
      Pump(0ms);
      if (!unframed_.empty()) {
        vterm_input_write(vterm_, unframed_.data(), unframed_.size());
        unframed_.clear();
      }
      paused_ = wasPaused;
      return status_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    Pump(10ms);
  }
}

void PtyTerminal::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The terminal may take only part of the bytes, so each write continues after the last one.
    const ssize_t wrote = write(master_, bytes.data() + sent, bytes.size() - sent);
    if (wrote <= 0) break;
    sent += static_cast<std::size_t>(wrote);
  }
}

void PtyTerminal::Hangup() {
  if (master_ >= 0) close(master_);
  // Pump then only sleeps, and the destructor does not close the descriptor again.
  master_ = -1;
}

void PtyTerminal::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // The emulator changes size before the program is told, so the redraw that SIGWINCH causes meets
  // the new grid.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  ioctl(master_, TIOCSWINSZ, &size);
}

CellColours PtyTerminal::Cell(int column, int row) const { return CellAt(screen_, column, row); }

std::string PtyTerminal::RowText(int row) const {
  // Room for a four-byte UTF-8 character in each column plus one byte: 321 bytes for 80 columns.
  std::string text(static_cast<std::size_t>(columns_) * 4 + 1, '\0');
  const std::size_t length = vterm_screen_get_text(screen_, text.data(), text.size(), VTermRect{row, row + 1, 0, columns_});
  text.resize(length);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Looks at reverse video and the two colours of the pen, meaning what the next character would
// get, not what is on the screen.
bool PtyTerminal::PenIsDefault() const {
  VTermState* state = vterm_obtain_state(vterm_);
  VTermValue value{};
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  if (value.boolean != 0) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color)) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  return VTERM_COLOR_IS_DEFAULT_BG(&value.color);
}

termios PtyTerminal::LineSettings() const {
  termios settings{};
  // On Linux the master side reports the settings the program made on its own side.
  tcgetattr(master_, &settings);
  return settings;
}

std::string PtyTerminal::Errors() {
  char buffer[4096];
  // Stops when the pipe is empty for now or closed; errorText_ keeps earlier reads, so each call
  // returns the whole text so far.
  for (ssize_t got; (got = read(errors_, buffer, sizeof buffer)) > 0;) errorText_.append(buffer, static_cast<std::size_t>(got));
  return errorText_;
}

long PtyTerminal::ResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // stol skips the blanks after the label and stops at the unit. A program that has ended has no
    // such line, which gives -1.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace terminal_test
