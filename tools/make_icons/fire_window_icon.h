#pragma once

#include "tools/make_icons/ico_file.h"

namespace make_icons {

// Fire's icon: the 32 x 32, 256-colour image that its window shows on Linux.
IconImage FireWindowIcon();

}  // namespace make_icons
