/*
 * Turns a command line into a Launch that says what to do and in which window. Two parsers, one
 * for Windows' arguments and one for xscreensaver's, share ParseWindowId for handles and small
 * helpers that build the results. Bad input comes back as Action::Fail with a message for the
 * caller to show.
 */
#include "saver/saver_launch.h"

#include <getopt.h>

#include <cctype>
#include <initializer_list>
#include <limits>

namespace saver {

namespace {

constexpr std::uintptr_t kLargestId = std::numeric_limits<std::uint32_t>::max();

// The parts of a message, joined. (GCC 12 at -O3 warns about overlapping
// copies, falsely, in chains of std::string operator+.)
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

Launch Failure(std::string problem) {
  Launch launch;
  launch.action = Action::Fail;
  launch.problem = std::move(problem);
  return launch;
}

// The action is left at its default, Action::Run.
Launch RunAt(platform::Placement placement, std::uintptr_t window = 0) {
  Launch launch;
  launch.placement = placement;
  launch.window = window;
  return launch;
}

}  // namespace

// Reads the digits left to right, so "0x1F" gives 1 * 16 + 15 = 31. A bare "0x" is too short to
// count as a prefix and is refused as decimal at the 'x'; signs and spaces are refused too.
std::optional<std::uintptr_t> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  std::uintptr_t value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)) != 0) {
      digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * static_cast<std::uintptr_t>(base) + static_cast<std::uintptr_t>(digit);
    // Tested after each digit rather than once at the end: with a 64-bit uintptr_t the value is
    // then at most 2^32 - 1 before the next multiplication, so a long run of digits cannot wrap
    // round to a small number.
    if (value > kLargestId) {
      return std::nullopt;
    }
  }
  // Zero is refused however it is written ("0", "0x0"), because a Launch uses window 0 for none.
  if (value == 0) {
    return std::nullopt;
  }
  return value;
}

// The handle is read before the letter is looked at, so a second argument must be a valid handle
// whatever the action: "/s 12" runs full screen, "/s abc" fails. Arguments after the second are
// ignored.
Launch FromWindowsArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    Launch launch;
    launch.action = Action::Configure;
    return launch;
  }
  const std::string& first = arguments[0];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) {
    return Failure(Joined({"unknown argument '", first, "' (use /s, /p HWND, /c or /a)"}));
  }
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
  // The handle: after a colon in the same argument, or the next argument.
  std::string_view rest = std::string_view(first).substr(2);
  std::optional<std::string_view> handleText;
  if (!rest.empty()) {
    if (rest[0] != ':') {
      return Failure(Joined({"unknown argument '", first, "' (use /s, /p HWND, /c or /a)"}));
    }
    // For "/c:" this is empty, which ParseWindowId refuses, so a colon must be followed by a
    // handle.
    handleText = rest.substr(1);
  } else if (arguments.size() > 1) {
    handleText = arguments[1];
  }
  std::optional<std::uintptr_t> handle;
  if (handleText) {
    handle = ParseWindowId(*handleText);
    if (!handle) {
      return Failure(Joined({"'", *handleText, "' is not a window handle"}));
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
      Launch launch;
      launch.action = Action::Configure;
      launch.window = handle.value_or(0);
      return launch;
    }
    case 'a': {
      Launch launch;
      launch.action = Action::Nothing;
      return launch;
    }
    default:
      return Failure(Joined({"unknown argument '", first, "' (use /s, /p HWND, /c or /a)"}));
  }
}

Launch FromXScreenSaverArguments(int argc, char* argv[], const char* saverWindow) {
  // The values start at 1 and stay clear of what getopt itself returns: -1 at the end, ':' for a
  // missing value and '?' for an unknown option.
  enum Option { kRoot = 1, kWindowId, kFullScreen, kHelp };
  static const option options[] = {
      {"root", no_argument, nullptr, kRoot},
      {"window-id", required_argument, nullptr, kWindowId},
      {"fullscreen", no_argument, nullptr, kFullScreen},
      {"help", no_argument, nullptr, kHelp},
      {nullptr, 0, nullptr, 0},
  };
  bool root = false;
  bool fullScreen = false;
  std::optional<std::uintptr_t> windowId;
  // getopt keeps its place in globals: 0 starts it afresh, and the messages
  // are ours.
  optind = 0;
  opterr = 0;
  // "+": options stop at the first other argument, which is refused below.
  for (int option; (option = getopt_long_only(argc, argv, "+:", options, nullptr)) != -1;) {
    switch (option) {
      case kRoot:
        root = true;
        break;
      case kFullScreen:
        fullScreen = true;
        break;
      case kHelp: {
        Launch launch;
        launch.action = Action::Help;
        return launch;
      }
      case kWindowId:
        windowId = ParseWindowId(optarg);
        // A repeated --window-id replaces the earlier one, but each must be valid.
        if (!windowId) {
          return Failure(Joined({"--window-id: '", optarg, "' is not a window id (decimal, or 0x and hex)"}));
        }
        break;
      // The ':' after the '+' in the option string makes getopt return this for a missing value.
      // optind has already moved past the option, so optind - 1 is the option's own place.
      case ':':
        return Failure(Joined({"option '", argv[optind - 1], "' needs a value"}));
      default:
        return Failure(Joined({"unknown option '", argv[optind - 1], "'"}));
    }
  }
  if (optind < argc) {
    return Failure(Joined({"unexpected argument '", argv[optind], "'"}));
  }
  // From here the first match wins, whatever order the options came in: "--root --window-id 0x2a"
  // draws in window 42.
  if (windowId) {
    return RunAt(platform::Placement::Host, *windowId);
  }
  // An empty variable counts as unset; a malformed one fails even when --root was given.
  if (saverWindow != nullptr && *saverWindow != '\0') {
    const auto id = ParseWindowId(saverWindow);
    if (!id) {
      return Failure(Joined({"XSCREENSAVER_WINDOW: '", saverWindow, "' is not a window id"}));
    }
    return RunAt(platform::Placement::Host, *id);
  }
  if (root) {
    return RunAt(platform::Placement::Desktop);
  }
  return RunAt(fullScreen ? platform::Placement::FullScreen : platform::Placement::Window);
}

std::string XScreenSaverUsage(const char* program) {
  const std::string name = program;
  return "Usage: " + name + " [--root | --window-id ID | --fullscreen]\n"
         "The fire as a screen saver, for xscreensaver.\n"
         "  --window-id ID  draw in window ID (decimal, or 0x and hex)\n"
         "  --root          draw on the root window\n"
         "  --fullscreen    a window of its own over the whole screen\n"
         "With none of them it draws in the window named by XSCREENSAVER_WINDOW, or else\n"
         "in a window of its own of 494 x 368 pixels. A window of its own ends on any key,\n"
         "any mouse button, or the pointer moving more than 10 pixels.\n";
}

}  // namespace saver
