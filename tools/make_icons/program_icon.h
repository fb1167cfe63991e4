#pragma once

#include <vector>

#include "tools/make_icons/ico_file.h"

namespace make_icons {

// A generic program icon, a little window with a title bar: 32 x 32
// monochrome, 32 x 32 with 16 colours and 16 x 16 with 16 colours, in that
// order.
std::vector<IconImage> GenericProgramIcon();

}  // namespace make_icons
