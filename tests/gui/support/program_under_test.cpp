/*
 * Brings up a private X server, starts one program on it and waits for what its window shows, each
 * wait bounded by kProgramTimeout. FindWindow has to come first: the later waits use the window id
 * it stores, which is 0 until then.
 */
#include "support/program_under_test.h"

#include <regex>

#include "support/window_checks.h"

namespace gui_test {

bool IsFrameTime(const std::string& caption) { return std::regex_match(caption, std::regex("-?[0-9]+")); }

ProgramUnderTest::ProgramUnderTest(const std::vector<std::string>& command, const Options& options)
    : server("1024x768x24", std::chrono::seconds(20),
             options.sharedMemory ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"}) {
  if (options.windowManager) {
    server.StartWindowManager();
  }
  if (!options.resources.empty()) {
    display.SetResources(options.resources);
  }
  // Recording starts before the program does, so its first caption is seen.
  recorder = std::make_unique<CaptionRecorder>(server.Display());
  // Read right before the spawn, so the second the program seeds from cannot lie before the
  // launch's first second.
  launch = LaunchTimes::Starting();
  process = Process::Spawn(command, server.ProgramEnvironment());
}

bool ProgramUnderTest::FindWindow() {
  const auto found = display.WaitForWindowOfPid(process.Pid(), kProgramTimeout);
  window = found.value_or(0);
  // Noted even when no window was found; this closes the span of seconds that Seeds() covers.
  launch.WindowUp();
  return found.has_value();
}

bool ProgramUnderTest::WaitForFrames() { return WaitForFrameCaption(display, window, kProgramTimeout); }

bool ProgramUnderTest::WaitForChange(const Image& before) {
  return WaitForPictureChange(display, window, before, kProgramTimeout);
}

std::vector<std::string> ProgramUnderTest::WaitForCaptions(std::size_t count) {
  return gui_test::WaitForCaptions(*recorder, window, count, kProgramTimeout);
}

}  // namespace gui_test
