// Both programs where a desktop leaves them short: no display at all, a
// display nobody serves, a display that goes away under them, and no D-Bus
// session bus. Each case runs the real executables, as a person would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/program_under_test.h"
#include "support/window_checks.h"
#include "support/written_so_far.h"
#include "support/x_display.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"

namespace {

using namespace gui_test;

// Far more than a program needs to give up on a missing display (a few
// milliseconds): only a fail-safe against one that never ends.
constexpr auto kGiveUpDeadline = std::chrono::seconds(5);

struct ProgramCase {
  const char* name;  // as the program names itself on stderr
  const char* executable;
  bool endsOnDoubleClick;  // Fire; Emberlux_ ends on a single click
};

void PrintTo(const ProgramCase& program, std::ostream* out) { *out << program.name; }

const ProgramCase kPrograms[] = {{"Fire", FIRE_EXECUTABLE, true}, {"Emberlux_", EMBERLUX_EXECUTABLE, false}};

std::string CaseName(const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; }

// A child process whose stderr goes to an unnamed temporary file.
class CapturedProgram {
 public:
  explicit CapturedProgram(const std::vector<std::string>& argv, const Environment& environment = {})
      : errors_(std::tmpfile(), &std::fclose) {
    if (errors_ == nullptr) {
      throw std::runtime_error("cannot make a temporary file for stderr");
    }
    process_ = Process::Spawn(argv, environment, {{fileno(errors_.get()), 2}});
  }

  Process& Child() { return process_; }

  // What the child has written to stderr so far.
  std::string Errors() const {
    return WrittenSoFar(errors_.get());
  }

 private:
  std::unique_ptr<std::FILE, decltype(&std::fclose)> errors_;
  Process process_;  // after the file: the child is stopped before the file closes
};

// A display number that no server uses: no socket, no lock file, and a
// connection is refused. Far above the numbers the tests' own Xvfb servers
// take (the lowest free ones), so none of them takes it meanwhile.
std::string UnusedDisplay() {
  for (int number = 4000; number < 5000; ++number) {
    struct stat info {};
    const std::string n = std::to_string(number);
    if (stat(("/tmp/.X11-unix/X" + n).c_str(), &info) == 0 || stat(("/tmp/.X" + n + "-lock").c_str(), &info) == 0) {
      continue;
    }
    const std::string name = ":" + n;
    try {
      XDisplay connection(name);
    } catch (const std::runtime_error&) {
      return name;
    }
  }
  throw std::runtime_error("every display from :4000 to :4999 is in use");
}

// Whether the process has a handler for `signal` installed (SigCgt in /proc).
bool CatchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      return (caught >> (signal - 1) & 1ULL) != 0;
    }
  }
  return false;
}

class WithoutADisplay : public testing::TestWithParam<ProgramCase> {};

TEST_P(WithoutADisplay, SaysSoInOneLineAndEndsWithStatusOne) {
  const std::string unused = UnusedDisplay();
  const std::string runtime = std::filesystem::temp_directory_path().string();
  const struct {
    std::vector<std::string> setting;  // what `env` does to DISPLAY
    std::string reason;
  } cases[] = {
      {{"-u", "DISPLAY"}, "DISPLAY is not set"},
      {{"DISPLAY=" + unused}, "no X server answers at DISPLAY=" + unused},
      // No socket of that name in the (temporary) runtime folder.
      {{"-u", "DISPLAY", "WAYLAND_DISPLAY=fire-no-compositor", "XDG_RUNTIME_DIR=" + runtime},
       "no Wayland compositor answers at WAYLAND_DISPLAY=fire-no-compositor"},
      {{"-u", "DISPLAY", "-u", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY=fire-no-compositor"},
       "no Wayland compositor answers at WAYLAND_DISPLAY=fire-no-compositor (XDG_RUNTIME_DIR is not set)"},
      {{"DISPLAY=" + unused, "WAYLAND_DISPLAY=fire-no-compositor", "XDG_RUNTIME_DIR=" + runtime},
       "no X server answers at DISPLAY=" + unused + ", and no Wayland compositor answers at "
       "WAYLAND_DISPLAY=fire-no-compositor"},
      // Wayland alone named: the X server is not tried, nor named.
      {{"DISPLAY=" + unused, "WAYLAND_DISPLAY=fire-no-compositor", "XDG_RUNTIME_DIR=" + runtime,
        "SDL_VIDEODRIVER=wayland"},
       "no Wayland compositor answers at WAYLAND_DISPLAY=fire-no-compositor"},
  };
  for (const auto& display : cases) {
    SCOPED_TRACE(display.reason);
    // SDL_VIDEODRIVER unset: SDL would otherwise fall back to its offscreen driver.
    std::vector<std::string> argv{"env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
    argv.insert(argv.end(), display.setting.begin(), display.setting.end());
    argv.push_back(GetParam().executable);
    CapturedProgram program(argv);
    const auto status = program.Child().WaitForExit(kGiveUpDeadline);
    ASSERT_TRUE(status.has_value()) << "still running without a display";
    EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
    // It names the way to draw without a display.
    EXPECT_EQ(program.Errors(), std::string(GetParam().name) + ": cannot open the display: " + display.reason + " (" +
                                    GetParam().name + " --terminal draws in the terminal)\n");
  }
}

// Named in SDL_VIDEODRIVER, the offscreen driver is taken: the program runs
// with no window until it is asked to end, and ends cleanly.
TEST_P(WithoutADisplay, RunsOnTheOffscreenDriverWhenSdlVideoDriverNamesIt) {
  CapturedProgram program({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen",
                           "DBUS_SESSION_BUS_ADDRESS=disabled:", GetParam().executable});
  // SDL turns SIGTERM into a quit event once its video start-up is under way.
  ASSERT_TRUE(WaitUntil([&] { return !program.Child().IsRunning() || CatchesSignal(program.Child().Pid(), SIGTERM); },
                        kProgramTimeout));
  ASSERT_TRUE(program.Child().IsRunning()) << program.Child().Status()->Describe() << "\n" << program.Errors();
  kill(program.Child().Pid(), SIGTERM);
  const auto status = program.Child().WaitForExit(kProgramTimeout);
  ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
  EXPECT_EQ(program.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, WithoutADisplay, testing::ValuesIn(kPrograms), CaseName);

class DisplayGoesAway : public testing::TestWithParam<ProgramCase> {};

TEST_P(DisplayGoesAway, SaysSoInOneLineAndEndsWithStatusOne) {
  XvfbServer server;
  CapturedProgram program({GetParam().executable}, server.ProgramEnvironment());
  {
    // The test's own connection closes before the server goes.
    XDisplay display(server.Display());
    const auto window = display.WaitForWindowOfPid(program.Child().Pid(), kProgramTimeout);
    ASSERT_TRUE(window.has_value()) << "no window";
    ASSERT_TRUE(WaitForFrameCaption(display, *window, kProgramTimeout));
  }
  server.Stop();
  const auto status = program.Child().WaitForExit(kProgramTimeout);
  ASSERT_TRUE(status.has_value()) << "still running without its display";
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  EXPECT_EQ(program.Errors(),
            std::string(GetParam().name) + ": lost the connection to the display " + server.Display() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, DisplayGoesAway, testing::ValuesIn(kPrograms), CaseName);

// With DBUS_SESSION_BUS_ADDRESS unset SDL's start-up looks for a session bus
// and libdbus keeps a buffer it never frees; the sanitize build must still
// end with status 0 (LeakSanitizer would make it 1).
class WithoutASessionBus : public testing::TestWithParam<ProgramCase> {};

TEST_P(WithoutASessionBus, EndsWithStatusZeroWhenClosedAsUsual) {
  ProgramUnderTest program({"env", "-u", "DBUS_SESSION_BUS_ADDRESS", GetParam().executable});
  ASSERT_TRUE(program.FindWindow()) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const Rect client = program.display.Geometry(program.window);
  const XdoTool xdotool(program.server.ProgramEnvironment());
  if (GetParam().endsOnDoubleClick) {
    xdotool.DoubleClickAt(client.x + client.width / 2, client.y + client.height / 2);
  } else {
    xdotool.ClickAt(client.x + client.width / 2, client.y + client.height / 2);
  }
  const auto status = program.process.WaitForExit(kProgramTimeout);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, WithoutASessionBus, testing::ValuesIn(kPrograms), CaseName);

}  // namespace
