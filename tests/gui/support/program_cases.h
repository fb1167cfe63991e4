#pragma once

// The two programs as the window tests meet them, one row each: the
// executable, the caption before the first frame and the frames it draws.
// The test targets define FIRE_EXECUTABLE and EMBERLUX_EXECUTABLE.

#include <ostream>
#include <string>
#include <vector>

#include "support/screen_frames.h"

namespace gui_test {

// How a person ends the program.
enum class Ending { DoubleClick, Click };

struct ProgramCase {
  const char* name;
  const char* executable;
  std::string initialCaption;  // UTF-8
  FireVariant variant;
  Ending ending;
  bool closeButton;  // the frame has a close button that ends it
  bool sharedMemory = true;  // X11: false hides the server's MIT-SHM from the program
};

inline void PrintTo(const ProgramCase& program, std::ostream* out) { *out << program.name; }

inline std::vector<ProgramCase> ProgramCases() {
  return {
      {"Fire", FIRE_EXECUTABLE, "\xE7\x81\xAB\xE7\x84\xB0", FireVariant::Fire, Ending::DoubleClick, true},  // 火焰
      {"Emberlux", EMBERLUX_EXECUTABLE, "Emberlux Press key to quit", FireVariant::Emberlux, Ending::Click, false},
  };
}

}  // namespace gui_test
