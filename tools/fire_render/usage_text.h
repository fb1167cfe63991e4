#pragma once

#include <string>

namespace fire_render {

// The text printed for --help.
std::string UsageText();

// "fire-render VERSION" and a newline: the project's version, for --version.
std::string VersionText();

}  // namespace fire_render
