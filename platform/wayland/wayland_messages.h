#pragma once

// Wayland only: what libwayland-client itself says (a connection that fails,
// a protocol error), which it would write to stderr in its own words.

namespace platform::wayland {

// Until ReportWaylandMessages, libwayland's messages are dropped: while the
// display is opened a failed attempt is reported by OpenDisplay, in one line.
void HoldWaylandMessages();
// From now on each message is one line on stderr that names the program.
void ReportWaylandMessages();

}  // namespace platform::wayland
