#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace fire_render {

// The whole tool: reads the arguments after the program name, renders, and
// writes the outputs. Usage goes to `out`, progress and errors to `err`.
// Returns the exit status: 0, or 2 on bad input or a failed write, in which
// case no output file has been created or changed.
int RunFireRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace fire_render
