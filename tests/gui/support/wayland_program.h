#pragma once

// A program under test on its own headless sway, as the Wayland window tests
// meet it: the session, the program's process and its window as sway shows
// it, optionally with libwayland's log of what the program asks and hears.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/program_cases.h"
#include "support/program_under_test.h"
#include "support/sway_session.h"
#include "tests/test_account.h"

namespace gui_test {

// Run as root, every test here needs the unprivileged account that sway runs
// as: without it each is skipped, saying why.
class NeedsSway : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = test_account::Missing(); !missing.empty()) GTEST_SKIP() << missing;
  }
};
template <typename Case>
class NeedsSwayWithParam : public NeedsSway, public testing::WithParamInterface<Case> {};

constexpr int kClientWidth = 494;  // points: 7410 x 5520 twips at 96 dpi
constexpr int kClientHeight = 368;

// One sway at a scale and one program on it, its window found.
struct WaylandProgram {
  // `extra`: more environment for the program; `errors`: a file for its stderr.
  // `arguments`: the program's command-line arguments.
  WaylandProgram(const ProgramCase& program, double scale, const Environment& extra = {},
                 std::FILE* errors = nullptr, const std::vector<std::string>& arguments = {})
      : session(scale), titles(session) {
    launch = LaunchTimes::Starting();
    Environment environment = session.ProgramEnvironment();
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<std::pair<int, int>> keep;
    if (errors != nullptr) keep.emplace_back(fileno(errors), 2);
    std::vector<std::string> argv{program.executable};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process = Process::Spawn(argv, environment, keep);
    WaitUntil(
        [&] {
          window = session.WindowOfPid(process.Pid());
          return window.has_value() || !process.IsRunning();
        },
        kProgramTimeout, 10ms);
    launch.WindowUp();
  }

  Image Capture() const { return session.Capture(window->content); }
  bool WaitForFrames() {
    return WaitUntil([&] {
      window = session.WindowOfPid(process.Pid());
      return window && IsFrameTime(window->title);
    }, kProgramTimeout, 10ms);
  }
  // A point inside the client area, in points of the layout.
  int InsideX() const { return window->content.x + window->content.width / 3; }
  int InsideY() const { return window->content.y + window->content.height / 3; }

  SwaySession session;
  SwayTitleRecorder titles;
  LaunchTimes launch;
  Process process;
  std::optional<SwayWindow> window;
};

// Everything written to `file` so far, from its start.
inline std::string ReadFromStart(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  return text;
}

// A program as above with libwayland's log of what it asks and hears
// (WAYLAND_DEBUG=client), written to a file of the test's.
struct LoggedProgram {
  LoggedProgram(const ProgramCase& program, double scale, const std::vector<std::string>& arguments = {})
      : file(std::tmpfile(), &std::fclose),
        under(program, scale, {{"WAYLAND_DEBUG", "client"}}, file.get(), arguments) {}
  std::string Log() const { return file == nullptr ? std::string() : ReadFromStart(file.get()); }
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file;
  WaylandProgram under;
};

}  // namespace gui_test
