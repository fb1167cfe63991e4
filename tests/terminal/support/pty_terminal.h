#pragma once

// A program on a pseudo-terminal whose output goes into libvterm, a real
// terminal emulator: the test reads the screen cell by cell, the terminal's
// modes and title, and sends input as a terminal sends it. The screen is
// read at frame boundaries only (the end of synchronized-output mode 2026),
// as a terminal that knows the mode shows it.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace terminal_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct ExitStatus {
  bool exited = false;  // by exit(); otherwise by the signal `code`
  int code = 0;
  std::string Describe() const;
};

// One cell's two pixels as the terminal shows them: each an 0x00RRGGBB
// colour (`indexed` false) or a palette index (`indexed` true).
struct CellColours {
  std::uint32_t top = 0;
  std::uint32_t bottom = 0;
  bool indexed = false;
  std::uint32_t glyph = 0;
};

// The cells from `firstRow` on, row by row, of a `columns` x `rows`
// terminal that has been sent `bytes` (another terminal's picture of its
// screen, such as tmux's capture-pane -e).
std::vector<CellColours> CellsOfText(const std::string& bytes, int columns, int rows, int firstRow);

struct Launch {
  std::vector<std::string> argv;
  // Set (name, value) in the program's environment; a value of null unsets it.
  std::vector<std::pair<std::string, const char*>> environment;
  int columns = 80;
  int rows = 24;
  // Started with SIGHUP ignored (as under nohup).
  bool ignoreHangup = false;
  // Standard error on the terminal too (else on a pipe that Errors() reads).
  bool errorsOnTerminal = false;
};

class PtyTerminal {
 public:
  explicit PtyTerminal(const Launch& launch);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  pid_t Pid() const { return pid_; }
  // Reads what the program wrote for up to `time` (or until nothing more is
  // ready, for a time of 0) into the emulator.
  void Pump(std::chrono::milliseconds time);
  // Pumps until `condition` holds (true) or `timeout` passes (false).
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
  // Until another whole frame has arrived.
  bool WaitForFrames(int more, std::chrono::milliseconds timeout);
  // Pumps until the program ends; nothing at the deadline.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout);
  void Send(const std::string& bytes);
  // The terminal takes a new size (the program gets SIGWINCH).
  void Resize(int columns, int rows);
  // Stops reading the program's output (a terminal that falls behind), or reads again.
  void SetPaused(bool paused) { paused_ = paused; }

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  CellColours Cell(int column, int row) const;
  // The text of one row (UTF-8), trailing blanks removed.
  std::string RowText(int row) const;

  // The terminal's state as the program has set it.
  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  int MouseMode() const { return mouseMode_; }
  const std::string& Title() const { return title_; }
  int TitlePushes() const { return titlePushes_; }
  int TitlePops() const { return titlePops_; }
  // Whether the pen is the default one (no colours, no attributes).
  bool PenIsDefault() const;
  // The caption bar's text (the top row) after each frame, in order.
  const std::vector<std::string>& BarAfterEachFrame() const { return bars_; }
  // Closes our side of the terminal: the program's terminal goes away.
  void Hangup();
  // Frames completed (ends of mode 2026) and all bytes read.
  int Frames() const { return frames_; }
  std::size_t BytesRead() const { return bytes_; }
  // The line settings of the terminal now.
  termios LineSettings() const;
  // What the program wrote on standard error (a pipe).
  std::string Errors();
  // The program's resident memory in KiB, from /proc.
  long ResidentKiB() const;

  void OnTermProp(int prop, const void* value);
  void OnUnrecognisedCsi(const char* leader, const long args[], int count, char command);

 private:
  void Feed(const char* bytes, std::size_t length);

  pid_t pid_ = -1;
  int master_ = -1;
  int errors_ = -1;
  std::string errorText_;
  std::optional<ExitStatus> status_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_;
  int rows_;
  bool paused_ = false;
  std::string unframed_;
  int frames_ = 0;
  std::vector<std::string> bars_;
  std::size_t bytes_ = 0;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int mouseMode_ = 0;
  std::string title_;
  int titlePushes_ = 0;
  int titlePops_ = 0;
};

}  // namespace terminal_test
