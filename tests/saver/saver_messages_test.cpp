// fire-saver's command line as a person meets it in a terminal, the real
// program each time: usage errors in one line each with exit status 2 and
// control characters escaped, the stock display programs' options accepted,
// --help and --version (and their failed writes), the words on Wayland,
// and the manual page naming the same options as --help.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#if defined(FIRE_SAVER_WAYLAND_TESTS)
#include "support/sway_session.h"
#include "tests/test_account.h"
#endif

namespace {

using namespace gui_test;
namespace fs = std::filesystem;

constexpr auto kTimeout = std::chrono::seconds(20);

// A folder of the test's own in the temporary folder, removed with all in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fire-saver-messages-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Result {
  ExitStatus status;
  std::string out;
  std::string err;
};

// No display of any kind, nor a window from xscreensaver, unless `extra` says.
Environment NoDisplay(const Environment& extra = {}) {
  Environment environment{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XSCREENSAVER_WINDOW", ""}, {"SDL_VIDEODRIVER", ""}};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// Runs `argv` to its end with standard output going to `outFd` (by
// default a file of its own) and standard error to a file; what each held.
Result RunToEnd(const std::vector<std::string>& argv, const Environment& environment, int outFd = -1) {
  TemporaryFolder folder;
  const bool ownOut = outFd < 0;
  if (ownOut) outFd = open((folder.Path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int errFd = open((folder.Path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (outFd < 0 || errFd < 0) throw std::runtime_error("cannot make the output files");
  Process process = Process::Spawn(argv, environment, {{outFd, 1}, {errFd, 2}});
  if (ownOut) close(outFd);
  close(errFd);
  Result result;
  const auto status = process.WaitForExit(kTimeout);
  if (!status) {
    process.Stop(SIGKILL, std::chrono::milliseconds(0));
    throw std::runtime_error(argv[0] + " still runs after " + std::to_string(kTimeout.count()) + " s");
  }
  result.status = *status;
  if (ownOut) result.out = Contents(folder.Path() / "out");
  result.err = Contents(folder.Path() / "err");
  return result;
}

std::vector<std::string> Saver(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{FIRE_SAVER_EXECUTABLE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// One line: text, then a newline, and no other control character.
::testing::AssertionResult IsOneLine(const std::string& text) {
  if (text.empty() || text.back() != '\n') return ::testing::AssertionFailure() << "not a line: '" << text << "'";
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      return ::testing::AssertionFailure() << "control character " << int{byte} << " at " << i << " in '" << text
                                           << "'";
    }
  }
  return ::testing::AssertionSuccess();
}

struct UsageCase {
  std::vector<std::string> arguments;
  std::string saverWindow;  // XSCREENSAVER_WINDOW
  std::string message;      // after "fire-saver: "
};

TEST(SaverCommandLine, UsageErrorsAreOneLineWithControlCharactersEscapedAndExitTwo) {
  const std::vector<UsageCase> cases{
      {{"--bogus"}, "", "unknown option '--bogus' (see --help)"},
      {{"-speed", "3"}, "", "unknown option '-speed' (see --help)"},
      {{"--bo\ngus"}, "", "unknown option '--bo\\ngus' (see --help)"},
      {{"-\x1b[2Jx"}, "", "unknown option '-\\x1b[2Jx' (see --help)"},
      {{"--root", "extra\r\n"}, "", "unexpected argument 'extra\\r\\n' (see --help)"},
      {{"--window-id", "12\t3"}, "", "--window-id: '12\\t3' is not a window id (decimal, or 0x and hex)"},
      {{"--window-id"}, "", "option '--window-id' needs a value (see --help)"},
      {{"--delay", "fast\x7f"}, "", "--delay: 'fast\\x7f' is not a number of microseconds (0 to 2147483647)"},
      {{"-delay", "-1"}, "", "--delay: '-1' is not a number of microseconds (0 to 2147483647)"},
      {{"--fps=yes"}, "", "option '--fps' takes no value (see --help)"},
      {{"-w"}, "", "option '-w' is ambiguous (see --help)"},
      {{"--root"}, "0x4\n00007", "XSCREENSAVER_WINDOW: '0x4\\n00007' is not a window id"},
  };
  for (const UsageCase& c : cases) {
    const Result result = RunToEnd(Saver(c.arguments), NoDisplay({{"XSCREENSAVER_WINDOW", c.saverWindow}}));
    const std::string what = c.message;
    EXPECT_TRUE(result.status.exited && result.status.code == 2) << what << ": " << result.status.Describe();
    EXPECT_EQ(result.err, "fire-saver: " + c.message + "\n") << what;
    EXPECT_TRUE(IsOneLine(result.err)) << what;
    EXPECT_EQ(result.out, "") << what;
  }
}

// Every option the stock display programs share is read: with no display the
// saver gets as far as opening one (exit 1), not a usage error (exit 2).
TEST(SaverCommandLine, TheStockDisplayProgramsOptionsAreAccepted) {
  const std::vector<std::vector<std::string>> cases{
      {"--root"}, {"-root"}, {"--window"}, {"-window"}, {"--window-id", "0x400007"}, {"-window-id", "4194311"},
      {"--fullscreen"}, {"--fps"}, {"-fps"}, {"--no-fps"}, {"-no-fps"}, {"--delay", "10000"}, {"-delay", "0"},
      {"--mono"}, {"-mono"}, {"--install"}, {"-install"}, {"--noinstall"}, {"-noinstall"},
      {"--visual", "default"}, {"-visual", "TrueColor"}, {"--pair"}, {"-pair"},
      {"-root", "-fps", "-delay", "20000", "-mono", "-install", "-visual", "best", "-pair"},
  };
  for (const auto& arguments : cases) {
    const Result result = RunToEnd(Saver(arguments), NoDisplay());
    const std::string what = arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : "");
    EXPECT_TRUE(result.status.exited && result.status.code == 1) << what << ": " << result.status.Describe();
    EXPECT_EQ(result.err, "fire-saver: cannot open the display: DISPLAY is not set (fire-saver --terminal draws in the terminal)\n") << what;
  }
}

TEST(SaverCommandLine, HelpAndVersionPrintOnStandardOutputAndExitZero) {
  for (const char* option : {"--help", "-help"}) {
    const Result help = RunToEnd(Saver({option}), NoDisplay());
    EXPECT_TRUE(help.status.Succeeded()) << option << ": " << help.status.Describe();
    EXPECT_EQ(help.out.rfind("Usage: fire-saver ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
  for (const char* option : {"--version", "-version"}) {
    const Result version = RunToEnd(Saver({option}), NoDisplay());
    EXPECT_TRUE(version.status.Succeeded()) << option << ": " << version.status.Describe();
    EXPECT_EQ(version.out, "fire-saver " FIRE_PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");
  }
}

// The text that does not arrive is no success: a full device (a node of
// /dev/full's kind made in the test's folder, which needs root), and a pipe
// that nobody reads (SIGPIPE ignored, as a shell's `trap '' PIPE` leaves it).
TEST(SaverCommandLine, HelpAndVersionThatCannotBeWrittenAreAnErrorWithExitOne) {
  struct Target {
    const char* name;
    bool device;
  };
  for (const Target target : {Target{"a full device", true}, Target{"a pipe nobody reads", false}}) {
    if (target.device && geteuid() != 0) {
      std::cout << "skipped " << target.name << ": making a device node needs root\n";
      continue;
    }
    for (const char* option : {"--help", "--version"}) {
      Result result;
      if (target.device) {
        TemporaryFolder folder;
        const fs::path full = folder.Path() / "full";
        ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)), 0) << std::strerror(errno);
        const int fd = open(full.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        result = RunToEnd(Saver({option}), NoDisplay(), fd);
        close(fd);
      } else {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        close(ends[0]);
        const std::vector<std::string> argv{"/bin/sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\"",
                                            FIRE_SAVER_EXECUTABLE, option};
        result = RunToEnd(argv, NoDisplay(), ends[1]);
        close(ends[1]);
      }
      const std::string what = std::string(option) + " to " + target.name;
      EXPECT_TRUE(result.status.exited && result.status.code == 1) << what << ": " << result.status.Describe();
      const std::string reason = target.device ? "No space left on device" : "Broken pipe";
      EXPECT_EQ(result.err, "fire-saver: write error: " + reason + "\n") << what;
    }
  }
}

// The options as --help lists them and as the manual page does.
std::set<std::string> OptionsIn(const std::string& text) {
  std::set<std::string> options;
  static const std::regex option("--[a-z][a-z-]*[a-z]");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  return options;
}

TEST(SaverManual, NamesTheOptionsThatHelpNames) {
  const Result help = RunToEnd(Saver({"--help"}), NoDisplay());
  ASSERT_TRUE(help.status.Succeeded());
  // roff writes a dash as "\-".
  std::string manual = Contents(FIRE_SAVER_MANUAL);
  ASSERT_FALSE(manual.empty()) << FIRE_SAVER_MANUAL;
  manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  const std::set<std::string> inHelp = OptionsIn(help.out);
  EXPECT_EQ(OptionsIn(manual), inHelp);
  for (const char* stock : {"--root", "--window", "--window-id", "--fullscreen", "--fps", "--no-fps", "--delay",
                            "--mono", "--install", "--noinstall", "--visual", "--pair", "--terminal", "--help",
                            "--version"}) {
    EXPECT_EQ(inHelp.count(stock), 1u) << stock << " is not in --help";
  }
  // The programs: line that makes xscreensaver's list show "Fire".
  EXPECT_NE(manual.find("programs: \"Fire\" fire-saver --root"), std::string::npos);
}

#if defined(FIRE_SAVER_WAYLAND_TESTS)
// On Wayland there is neither a root window nor another program's window to
// draw in: one line that says which, and exit 1.
TEST(SaverOnWayland, SaysWhatItCannotDrawIn) {
  if (const std::string missing = test_account::Missing(); !missing.empty()) GTEST_SKIP() << missing;
  SwaySession sway;
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"--root"}, "fire-saver: cannot draw on the root window: the wayland video driver has none (try --window or "
                   "--fullscreen)\n"},
      {{"-root", "-fps"}, "fire-saver: cannot draw on the root window: the wayland video driver has none (try "
                          "--window or --fullscreen)\n"},
      {{"--window-id", "0x400007"}, "fire-saver: cannot draw in another program's window on the wayland video "
                                    "driver\n"},
  };
  for (const Case& c : cases) {
    Environment environment = sway.ProgramEnvironment();
    environment.emplace_back("XSCREENSAVER_WINDOW", "");
    const Result result = RunToEnd(Saver(c.arguments), environment);
    EXPECT_TRUE(result.status.exited && result.status.code == 1) << c.arguments[0] << ": " << result.status.Describe();
    EXPECT_EQ(result.err, c.message);
  }
}
#endif

}  // namespace
