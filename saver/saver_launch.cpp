/*
 * Reads a command line into a single Launch value, with a separate reader for Windows' arguments
 * and for xscreensaver's. Both readers give window numbers to ParseWindowId and build their answer
 * with Failure, RunAt or Only, so bad input comes back as a Launch holding a message, not as an
 * exception or an exit. The Windows reader looks at its first argument and perhaps the second. The
 * xscreensaver reader loops over getopt, gathers settings in locals and picks the placement once
 * the loop is done. It shares getopt's globals with GetoptProblem, which therefore has to run
 * before getopt is called again.
 */
#include "saver/saver_launch.h"

#include <getopt.h>

#include <cctype>
#include <initializer_list>
#include <limits>

#include "tools/fire_render/printable_text.h"

namespace saver {

namespace {

constexpr std::uintptr_t kLargestId = std::numeric_limits<std::uint32_t>::max();
// The --delay message and its range check must agree: the message spells this limit out as
// 2147483647.
constexpr std::uint32_t kLargestDelay = std::numeric_limits<std::int32_t>::max();

// The parts of a message, joined. (GCC 12 at -O3 warns about overlapping
// copies, falsely, in chains of std::string operator+.)
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

// Text from the command line or the environment, in quotes, on one line.
std::string Quoted(std::string_view text) { return Joined({"'", fire_render::Printable(text), "'"}); }

Launch Failure(std::string problem) {
  Launch launch;
  launch.action = Action::Fail;
  launch.problem = std::move(problem);
  return launch;
}

// The action keeps its default, Run. A window of 0 means that none was given.
Launch RunAt(platform::Placement placement, std::uintptr_t window = 0) {
  Launch launch;
  launch.placement = placement;
  launch.window = window;
  return launch;
}

Launch Only(Action action) {
  Launch launch;
  launch.action = action;
  return launch;
}

// A delay in microseconds: decimal digits, 0 to 2^31 - 1.
std::optional<std::uint32_t> ParseDelay(std::string_view text) {
  // Without this check an empty value, as in --delay=, would come out of the loop as 0, which is a
  // valid delay.
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint32_t>(c - '0');
    // Tested before multiplying, so value never passes the limit. With value 214748364, a next
    // digit of 7 gives (2147483647 - 7) / 10 = 214748364 and is taken; an 8 gives 214748363 and is
    // refused.
    if (value > (kLargestDelay - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Numbered from 1 because getopt puts an option's number in optopt when it is given a value it
// doesn't take, and GetoptProblem reads 0 there as no known option. The numbers must also stay
// clear of ':' and '?', getopt's own answers.
enum Option {
  kRoot = 1,
  kWindow,
  kWindowId,
  kFullScreen,
  kFps,
  kNoFps,
  kDelay,
  kMono,
  kInstall,
  kNoInstall,
  kVisual,
  kPair,
  kTerminal,
  kHelp,
  kVersion,
};

// getopt also accepts any unambiguous beginning of these names. The all-zero entry ends the table
// for it, and GetoptProblem skips that entry by its null name.
const option kOptions[] = {
    {"root", no_argument, nullptr, kRoot},
    {"window", no_argument, nullptr, kWindow},
    {"window-id", required_argument, nullptr, kWindowId},
    {"fullscreen", no_argument, nullptr, kFullScreen},
    {"fps", no_argument, nullptr, kFps},
    {"no-fps", no_argument, nullptr, kNoFps},
    {"delay", required_argument, nullptr, kDelay},
    {"mono", no_argument, nullptr, kMono},
    {"install", no_argument, nullptr, kInstall},
    {"noinstall", no_argument, nullptr, kNoInstall},
    {"visual", required_argument, nullptr, kVisual},
    {"pair", no_argument, nullptr, kPair},
    {"terminal", no_argument, nullptr, kTerminal},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// What getopt could not read: `code` is its answer, `argument` the word it
// stopped at.
std::string GetoptProblem(int code, std::string_view argument) {
  // Cut at the equals sign, so --fps=1 is reported as --fps.
  const std::string_view name = argument.substr(0, argument.find('='));
  if (code == ':') return Joined({"option ", Quoted(name), " needs a value (see --help)"});
  // A known option given a value it takes none of: getopt names it in optopt.
  if (optopt != 0) return Joined({"option ", Quoted(name), " takes no value (see --help)"});
  // Drops the one or two dashes the user typed, as the table's names have none.
  const std::string_view bare = name.substr(name.find_first_not_of('-') == 1 ? 1 : 2);
  int matches = 0;
  for (const option& entry : kOptions) {
    if (entry.name != nullptr && std::string_view(entry.name).starts_with(bare)) ++matches;
  }
  // getopt answers '?' for ambiguous and unknown names alike, so the matches are counted here:
  // --no fits both no-fps and noinstall. An empty name would fit every entry, hence the second
  // condition.
  if (matches > 1 && !bare.empty()) return Joined({"option ", Quoted(name), " is ambiguous (see --help)"});
  return Joined({"unknown option ", Quoted(name), " (see --help)"});
}

}  // namespace

std::optional<std::uintptr_t> ParseWindowId(std::string_view text) {
  unsigned base = 10;
  // A bare 0x is too short for this branch; it is read as decimal and refused at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  // Checked before each step, so that nothing wraps where uintptr_t is
  // itself 32 bits wide.
  std::uintptr_t value = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)) != 0) {
      digit = static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    // For hex FFFFFFFF the last step has value 0x0FFFFFFF and digit 15, and (0xFFFFFFFF - 15) / 16
    // is exactly 0x0FFFFFFF, so it passes. A ninth digit after it is refused.
    if (value > (kLargestId - digit) / base) {
      return std::nullopt;
    }
    value = value * base + digit;
  }
  // 0 stands for no window in Launch, so it can't be accepted as a handle.
  if (value == 0) {
    return std::nullopt;
  }
  return value;
}

Launch FromWindowsArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    return Only(Action::Configure);
  }
  const std::string& first = arguments[0];
  const auto unknown = [&] { return Failure(Joined({"unknown argument ", Quoted(first), " (use /s, /p HWND, /c or /a)"})); };
  // The length check comes first, as the letter at index 1 and the substr(2) below rely on it.
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) {
    return unknown();
  }
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
  // The handle: after a colon in the same argument, or the next argument.
  std::string_view rest = std::string_view(first).substr(2);
  std::optional<std::string_view> handleText;
  if (!rest.empty()) {
    if (rest[0] != ':') {
      return unknown();
    }
    handleText = rest.substr(1);
  } else if (arguments.size() > 1) {
    handleText = arguments[1];
  }
  std::optional<std::uintptr_t> handle;
  // Checked before the letter is looked at, so text that is no handle fails even after /s, which
  // has no use for one. An empty handle, as in /p:, fails here too.
  if (handleText) {
    handle = ParseWindowId(*handleText);
    if (!handle) {
      return Failure(Joined({Quoted(*handleText), " is not a window handle"}));
    }
  }
  switch (letter) {
    case 's':
      return RunAt(platform::Placement::FullScreen);
    case 'p':
      if (!handle) {
        return Failure("/p needs the handle of the preview window");
      }
      return RunAt(platform::Placement::Host, *handle);
    case 'c': {
      Launch launch = Only(Action::Configure);
      launch.window = handle.value_or(0);
      return launch;
    }
    case 'a':
      return Only(Action::Nothing);
    default:
      return unknown();
  }
}

Launch FromXScreenSaverArguments(int argc, char* argv[], const char* saverWindow) {
  bool root = false;
  bool fullScreen = false;
  bool showFrameRate = false;
  std::uint32_t delay = kDefaultDelay;
  std::optional<std::uintptr_t> windowId;
  // getopt keeps its place in globals: 0 starts it afresh, and the messages
  // are ours.
  optind = 0;
  opterr = 0;
  // "+": options stop at the first other argument, which is refused below.
  for (int option; (option = getopt_long_only(argc, argv, "+:", kOptions, nullptr)) != -1;) {
    switch (option) {
      case kRoot:
      case kWindow:
        // Both options write the same variable, which is what makes the last one win; --fps and
        // --no-fps work likewise.
        root = option == kRoot;
        break;
      case kFullScreen:
        fullScreen = true;
        break;
      case kFps:
      case kNoFps:
        showFrameRate = option == kFps;
        break;
      case kDelay: {
        const auto value = ParseDelay(optarg);
        if (!value) {
          return Failure(Joined({"--delay: ", Quoted(optarg), " is not a number of microseconds (0 to 2147483647)"}));
        }
        delay = *value;
        break;
      }
      // Ignored, but still listed in kOptions: --visual has to consume its value there, or that
      // word would end the loop as an unexpected argument.
      case kMono:
      case kInstall:
      case kNoInstall:
      case kVisual:
      case kPair:
      case kTerminal:
        break;
      // Returns at once, so --help hides mistakes after it but not those before it.
      case kHelp:
        return Only(Action::Help);
      case kVersion:
        return Only(Action::Version);
      case kWindowId:
        windowId = ParseWindowId(optarg);
        if (!windowId) {
          return Failure(Joined({"--window-id: ", Quoted(optarg), " is not a window id (decimal, or 0x and hex)"}));
        }
        break;
      default:
        // getopt has already stepped past the word it failed on, so that word is at optind - 1.
        return Failure(GetoptProblem(option, argv[optind - 1]));
    }
  }
  if (optind < argc) {
    return Failure(Joined({"unexpected argument ", Quoted(argv[optind]), " (see --help)"}));
  }
  Launch launch;
  // The first match decides. With --window-id the environment's value isn't even parsed, so a
  // malformed one does no harm; an empty one counts as unset. --root goes before --fullscreen.
  if (windowId) {
    launch = RunAt(platform::Placement::Host, *windowId);
  } else if (saverWindow != nullptr && *saverWindow != '\0') {
    const auto id = ParseWindowId(saverWindow);
    if (!id) {
      return Failure(Joined({"XSCREENSAVER_WINDOW: ", Quoted(saverWindow), " is not a window id"}));
    }
    launch = RunAt(platform::Placement::Host, *id);
  } else if (root) {
    launch = RunAt(platform::Placement::Desktop);
  } else {
    launch = RunAt(fullScreen ? platform::Placement::FullScreen : platform::Placement::Window);
  }
  // Set last, because each RunAt above replaces the whole Launch.
  launch.showFrameRate = showFrameRate;
  launch.delay = delay;
  return launch;
}

// Works on the remainder instead of adding 500 first, so no delay can overflow. 25499 gives 25,
// 25500 gives 26, and 499 rounds to 0 and is raised to 1.
unsigned Timer1Interval(std::uint32_t delay) {
  const std::uint32_t milliseconds = delay / 1000 + (delay % 1000 >= 500 ? 1 : 0);
  return milliseconds == 0 ? 1 : milliseconds;
}

// The default delay is written out in this text, so a change to kDefaultDelay needs one here as
// well.
std::string XScreenSaverUsage(const char* program) {
  const std::string name = fire_render::Printable(program);
  return "Usage: " + name + " [--root | --window | --window-id ID | --fullscreen] [--fps] [--delay N]\n"
         "The fire as a screen saver, for xscreensaver. Options take one dash or two.\n"
         "  --window-id ID  draw in window ID (decimal, or 0x and hex)\n"
         "  --root          draw on the root window\n"
         "  --window        a window of its own of 494 x 368 pixels (the default)\n"
         "  --fullscreen    a window of its own over the whole screen\n"
         "  --fps           show the frame rate in the bottom-left corner\n"
         "  --no-fps        do not (the default)\n"
         "  --delay N       N microseconds between frames (default 25000; rounded to\n"
         "                  whole milliseconds, at least 1)\n"
         "  --terminal      draw in the terminal on standard output\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "Accepted and ignored, as the fire always has its own colours: --mono, --install,\n"
         "--noinstall, --visual V, --pair.\n"
         "Where it draws: the window given by --window-id; else the window named by\n"
         "XSCREENSAVER_WINDOW, also with --root (xscreensaver starts it so); else the\n"
         "root window with --root; else a window of its own. The last of --root and\n"
         "--window wins. A window of its own ends on any key, any mouse button, or the\n"
         "pointer moving more than 10 pixels.\n";
}

std::string XScreenSaverVersion() { return std::string("fire-saver ") + FIRE_SAVER_VERSION + "\n"; }

}  // namespace saver
