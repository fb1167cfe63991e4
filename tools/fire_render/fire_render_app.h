#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace fire_render {

// What the tool needs to know about the standard streams it was given.
struct Terminals {
  bool out = false;  // binary output to it is refused
  bool err = false;  // the progress line is shown only on a terminal
};

// The whole tool: reads the arguments after the program name, renders, and
// writes the outputs. Usage and the version go to `out`, progress and errors
// to `err`. Returns the exit status: 0; 1 if an output cannot be written; 2
// on bad usage. Unless it returns 0, no regular file has been created or
// changed.
int RunFireRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, Terminals terminals);

}  // namespace fire_render
