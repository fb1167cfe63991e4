#pragma once

// A program under test on its own headless sway, as the Wayland window tests
// meet it: the session, the program's process and its window as sway shows
// it, optionally with libwayland's log of what the program asks and hears.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/program_cases.h"
#include "support/program_under_test.h"
#include "support/sway_session.h"
#include "support/written_so_far.h"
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
      : session(scale), titles(session), showsFrameTimes(!program.initialCaption.empty()) {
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
  // Until it draws: its caption shows a frame time, or (the saver, whose
  // caption shows none) its window a pixel of flame.
  bool WaitForDrawing() {
    if (showsFrameTimes) return WaitForFrames();
    return WaitUntil([&] {
      const Image picture = Capture();
      return std::any_of(picture.pixels.begin(), picture.pixels.end(), [](std::uint32_t p) { return p != 0; });
    }, kProgramTimeout, 10ms);
  }
  // A point inside the client area, in points of the layout.
  int InsideX() const { return window->content.x + window->content.width / 3; }
  int InsideY() const { return window->content.y + window->content.height / 3; }

  SwaySession session;
  SwayTitleRecorder titles;
  bool showsFrameTimes;
  LaunchTimes launch;
  Process process;
  std::optional<SwayWindow> window;
};

// A program as above with libwayland's log of what it asks and hears
// (WAYLAND_DEBUG=client), written to a file of the test's.
struct LoggedProgram {
  LoggedProgram(const ProgramCase& program, double scale, const std::vector<std::string>& arguments = {})
      : file(std::tmpfile(), &std::fclose),
        under(program, scale, {{"WAYLAND_DEBUG", "client"}}, file.get(), arguments) {}
  std::string Log() const { return file == nullptr ? std::string() : WrittenSoFar(file.get()); }
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file;
  WaylandProgram under;
};

// From libwayland's log: the size ("WxH") of every buffer made for the
// window's own surface (the one its xdg_surface is for), in order; the
// pointer's image has buffers of its own.
inline std::vector<std::string> WindowBufferSizes(const std::string& log) {
  std::smatch window;
  if (!std::regex_search(log, window, std::regex("get_xdg_surface\\(new id xdg_surface@[0-9]+, wl_surface@([0-9]+)\\)"))) {
    return {};
  }
  const std::regex attach("wl_surface@" + window[1].str() + "\\.attach\\(wl_buffer@([0-9]+),");
  std::set<std::string> attached;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), attach); it != std::sregex_iterator(); ++it) {
    attached.insert((*it)[1].str());
  }
  const std::regex create("create_buffer\\(new id wl_buffer@([0-9]+), [0-9]+, ([0-9]+), ([0-9]+),");
  std::vector<std::string> sizes;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), create); it != std::sregex_iterator(); ++it) {
    if (attached.count((*it)[1].str()) != 0) sizes.push_back((*it)[2].str() + "x" + (*it)[3].str());
  }
  return sizes;
}

}  // namespace gui_test
