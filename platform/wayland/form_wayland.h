#pragma once

// A form in a window of our own on a Wayland compositor: an xdg_toplevel
// with shared-memory buffers, its pointer and keyboard as the form's events,
// the caption as its title, and Timer1 on its grid; no SDL window (and so
// no OpenGL, EGL or LLVM). The form runtime that chooses this backend lends
// it the state that Form's members read.

#include <memory>
#include <string_view>

#include "platform/form.h"
#include "platform/form_binding.h"

namespace platform::wayland {

class WaylandDisplay;

// The compositor that WAYLAND_DISPLAY names, when one answers; else null
// (and libwayland's own messages about it are not shown).
std::shared_ptr<WaylandDisplay> Connect();

// Whether a form with `properties` asks for a window frame (a title bar
// showing its caption): every form but a full-screen one.
bool WantsFrame(const FormProperties& properties);
// Whether `display` draws frames around the windows that ask for one
// (server-side decorations). A compositor without them (GNOME's, weston)
// leaves a client to draw its own.
bool DrawsFrames(const WaylandDisplay& display);

// Loads the form in a window on `display`, runs it until it is unloaded and
// closes the window. Returns the exit status: 0, or 1 (with one line on
// stderr) when the window cannot be made or the compositor went away.
int Run(const FormBinding& binding, std::shared_ptr<WaylandDisplay> display);

// While a form runs on Wayland: sets `text` as the title of `window` when
// that is the form's, and says whether it was.
bool SetCaption(const void* window, std::wstring_view text);

}  // namespace platform::wayland
