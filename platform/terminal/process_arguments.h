#pragma once

// The command line of the process, read by the form runtime itself: the
// programs' main() takes no arguments, so the runtime cannot be handed them.

#include <string>
#include <vector>

namespace platform::terminal {

// The arguments after the program's name, as the process was started with
// them. glibc hands every function in .init_array argc and argv before
// main() runs, and this library keeps them from there; where that did not
// happen (another C library), they are read from /proc/self/cmdline.
const std::vector<std::string>& ProcessArguments();

// What the form runtime itself does with the command line. Every other
// argument is left alone (the programs had none; the saver reads its own).
struct RuntimeOptions {
  bool terminal = false;  // --terminal: draw in the terminal on standard output
  bool help = false;      // --help: the usage text on standard output
  bool version = false;   // --version: "<program> <version>" on standard output
};

// Options may start with one dash or two, as the saver's do.
RuntimeOptions ReadRuntimeOptions(const std::vector<std::string>& arguments);

}  // namespace platform::terminal
