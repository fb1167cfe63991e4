// The programs on a Wayland compositor that draws no window frames (headless
// weston; GNOME's has none either): a window there would have no title bar
// to show its caption. Where the session also has an X server, the window
// goes there, framed by its window manager; without one it stays on Wayland
// and says in one line what it cannot show. A full-screen saver wants no
// frame and stays on Wayland either way.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "support/poll.h"
#include "support/process.h"
#include "support/program_cases.h"
#include "support/program_under_test.h"
#include "support/weston_session.h"
#include "support/written_so_far.h"
#include "support/x_display.h"
#include "support/xvfb_server.h"
#include "tests/test_account.h"

namespace {

using namespace gui_test;

constexpr const char* kNoFrames = "the compositor draws no window frames";

// The lines the program wrote itself, without libwayland's log of requests
// and events (each of those starts with its time stamp in brackets).
std::vector<std::string> OwnLines(const std::string& said) {
  std::vector<std::string> lines;
  std::istringstream in(said);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() != '[') lines.push_back(line);
  }
  return lines;
}

Environment With(Environment environment, const std::string& name, const std::string& value) {
  for (auto& [key, old] : environment) {
    if (key == name) {
      old = value;
      return environment;
    }
  }
  environment.emplace_back(name, value);
  return environment;
}

// One weston and, when asked, one Xvfb beside it; the program started on
// them with libwayland's log and its stderr in a file of the test's.
struct Desktop {
  explicit Desktop(bool withX) {
    if (withX) x = std::make_unique<XvfbServer>();
  }
  Process Start(const std::vector<std::string>& command) {
    Environment environment = With(weston.ProgramEnvironment(), "WAYLAND_DEBUG", "client");
    if (x) environment = With(environment, "DISPLAY", x->Display());
    return Process::Spawn(command, environment, {{fileno(errors.get()), 2}});
  }
  std::string Said() const { return WrittenSoFar(errors.get()); }

  WestonSession weston;
  std::unique_ptr<XvfbServer> x;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> errors{std::tmpfile(), &std::fclose};
};

class FramelessCompositor : public testing::TestWithParam<ProgramCase> {
 protected:
  void SetUp() override {
    if (const std::string missing = test_account::Missing(); !missing.empty()) GTEST_SKIP() << missing;
  }
};

TEST_P(FramelessCompositor, WithAnXServerTheWindowGoesThereWithItsCaption) {
  Desktop desktop(true);
  Process program = desktop.Start({GetParam().executable});
  XDisplay display(desktop.x->Display());
  const auto window = display.WaitForWindowOfPid(program.Pid(), kProgramTimeout);
  ASSERT_TRUE(window) << "no window on the X server; the program said:\n" << desktop.Said();
  ASSERT_TRUE(WaitUntil([&] { return IsFrameTime(display.Caption(*window)); }, kProgramTimeout, 10ms))
      << display.Caption(*window);
  EXPECT_EQ(desktop.Said().find("xdg_toplevel"), std::string::npos) << "a Wayland window as well";
  EXPECT_TRUE(OwnLines(desktop.Said()).empty()) << desktop.Said();
  program.Stop(SIGTERM, std::chrono::seconds(5));
}

TEST_P(FramelessCompositor, WithoutAnXServerTheWindowStaysThereAndSaysItHasNoTitleBar) {
  Desktop desktop(false);
  Process program = desktop.Start({GetParam().executable});
  // Its frames' captions, set on its own toplevel.
  const std::regex frameTitle("xdg_toplevel@[0-9]+\\.set_title\\(\"-?[0-9]+\"\\)");
  ASSERT_TRUE(WaitUntil([&] { return std::regex_search(desktop.Said(), frameTitle) || !program.IsRunning(); },
                        kProgramTimeout, 20ms));
  ASSERT_TRUE(program.IsRunning()) << desktop.Said();
  const std::vector<std::string> lines = OwnLines(desktop.Said());
  ASSERT_EQ(lines.size(), 1u) << desktop.Said();
  EXPECT_NE(lines[0].find(kNoFrames), std::string::npos) << lines[0];
  program.Stop(SIGTERM, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Programs, FramelessCompositor, testing::ValuesIn(ProgramCases()),
                         [](const testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.name); });

class FramelessCompositorSaver : public FramelessCompositor {};

TEST_F(FramelessCompositorSaver, FullScreenStaysOnWaylandBesideAnXServerAndSaysNothing) {
  Desktop desktop(true);
  Process saver = desktop.Start({FIRE_SAVER_EXECUTABLE, "--fullscreen"});
  const std::regex attach("wl_surface@[0-9]+\\.attach\\(wl_buffer@");
  const auto attaches = [&] {
    const std::string log = desktop.Said();
    return std::distance(std::sregex_iterator(log.begin(), log.end(), attach), std::sregex_iterator());
  };
  ASSERT_TRUE(WaitUntil([&] { return attaches() >= 3 || !saver.IsRunning(); }, kProgramTimeout, 20ms))
      << desktop.Said();
  ASSERT_TRUE(saver.IsRunning()) << desktop.Said();
  EXPECT_NE(desktop.Said().find("set_fullscreen"), std::string::npos);
  XDisplay display(desktop.x->Display());
  for (const WindowId window : display.AllWindows()) {
    EXPECT_NE(display.Pid(window), std::optional<std::uint32_t>(static_cast<std::uint32_t>(saver.Pid())));
  }
  EXPECT_TRUE(OwnLines(desktop.Said()).empty()) << desktop.Said();
  saver.Stop(SIGTERM, std::chrono::seconds(5));
}

}  // namespace
