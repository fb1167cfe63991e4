#pragma once

// What the saver was asked to do, from its command line: Windows' screen
// saver arguments, or xscreensaver's conventions for a display program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/form.h"

namespace saver {

enum class Action {
  Run,        // the fire, at `placement`
  Configure,  // the box saying that there is nothing to set, owned by `window` (0: none)
  Nothing,    // an action the saver does not have (Windows' /a): exit 0
  Help,       // the usage text on standard output: exit 0
  Version,    // the program's name and version on standard output: exit 0
  Fail,       // `problem` on the command line: exit 2
};

// Microseconds between frames when --delay is not given: Timer1's 25 ms.
inline constexpr std::uint32_t kDefaultDelay = 25000;

struct Launch {
  Action action = Action::Run;
  platform::Placement placement = platform::Placement::Window;
  std::uintptr_t window = 0;  // the host (Placement::Host) or the box's owner
  // --fps: the frame rate drawn in the bottom-left corner.
  bool showFrameRate = false;
  // --delay: microseconds between frames.
  std::uint32_t delay = kDefaultDelay;
  // One line, its quoted parts with control characters escaped.
  std::string problem;
};

// A window's handle as a number: decimal digits, or 0x and hex digits;
// never 0, at most 32 bits (an X window id, a 32-bit HWND), however wide
// the platform's own integers are. Nothing for anything else.
std::optional<std::uintptr_t> ParseWindowId(std::string_view text);

// Windows' arguments (without the program's name): /s, /p HWND, /c, /c:HWND,
// none, /a; letters in either case, with / or -, a handle after a space or
// a colon.
Launch FromWindowsArguments(const std::vector<std::string>& arguments);

// xscreensaver's: --window-id ID, else the XSCREENSAVER_WINDOW value
// `saverWindow` (null when unset), else --root, else a window of its own
// (--fullscreen: the whole screen). Options may start with one dash or two;
// the stock display programs' common options are all accepted (--root and
// --window are one setting, the last given wins; --mono, --install,
// --noinstall, --visual V and --pair change nothing here; --terminal is the
// form runtime's).
Launch FromXScreenSaverArguments(int argc, char* argv[], const char* saverWindow);

// Timer1's interval in milliseconds for a delay in microseconds: rounded to
// the nearest millisecond, at least 1 (an interval of 0 would never tick).
unsigned Timer1Interval(std::uint32_t delay);

// The usage text for `--help`.
std::string XScreenSaverUsage(const char* program);

// The text for `--version`: "fire-saver <version>" and a newline.
std::string XScreenSaverVersion();

}  // namespace saver
