#pragma once

// One Xvfb (optionally with a window manager and X resources) and one
// program running on it, as the window tests meet it.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/screen_frames.h"
#include "support/x_display.h"
#include "support/xvfb_server.h"

namespace gui_test {

inline constexpr std::chrono::milliseconds kProgramTimeout = std::chrono::seconds(20);

// A caption that shows a frame time: signed decimal digits and nothing else.
bool IsFrameTime(const std::string& caption);

class ProgramUnderTest {
 public:
  struct Options {
    bool windowManager = false;
    std::string resources;  // X resources (e.g. "Xft.dpi:\t120\n") set before the start
    // Whether the server offers MIT-SHM (the programs then present through a
    // shared-memory image; without it through SDL's window surface).
    bool sharedMemory = true;
  };

  explicit ProgramUnderTest(const std::vector<std::string>& command, const Options& options);
  explicit ProgramUnderTest(const std::vector<std::string>& command) : ProgramUnderTest(command, Options{}) {}

  // Waits for the program's window, found by its PID (and notes the clock).
  bool FindWindow();
  // Waits until the caption shows a frame time.
  bool WaitForFrames();
  // Waits until the picture differs from `before`.
  bool WaitForChange(const Image& before);
  // Waits until the window has shown at least `count` captions; returns them all.
  std::vector<std::string> WaitForCaptions(std::size_t count);

  XvfbServer server;
  XDisplay display{server.Display()};
  std::unique_ptr<CaptionRecorder> recorder;
  LaunchTimes launch;
  Process process;
  WindowId window = 0;
};

}  // namespace gui_test
