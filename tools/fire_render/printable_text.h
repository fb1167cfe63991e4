#pragma once

#include <string>
#include <string_view>

namespace fire_render {

// The text with control characters written as C escapes (\n, \t, \x1b), so
// that a message quoting it stays on one line.
std::string Printable(std::string_view text);

}  // namespace fire_render
