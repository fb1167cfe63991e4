#pragma once

#include "tools/make_icons/ico_file.h"

namespace make_icons {

// Fire's icon: the 32 x 32, 256-colour image that its window shows on Linux.
IconImage FireWindowIcon();

// Fire's flame drawn for size x size pixels (fire::DrawFireIcon), for the
// icon theme; size from fire::kSmallestIconSize to fire::kLargestIconSize.
IconImage FireIconAt(int size);

}  // namespace make_icons
