#pragma once

// A form drawn in the terminal on standard output: its client area is the
// terminal below a one-line caption bar (a form that ends on activity, a
// screen saver, fills the whole terminal), two pixels to a cell; mouse
// reports, keys, Ctrl+C and the terminal's signals are its events; Timer1
// runs on its grid. The form runtime that chooses this backend lends it the
// state that Form's members read.

#include <string_view>

#include "platform/form.h"
#include "platform/form_binding.h"

namespace platform::terminal {


// Loads the form in the terminal, runs it until it is unloaded and puts the
// terminal back. Returns the exit status: 0, or 1 (with one line on stderr)
// when there is no terminal or it went away.
int Run(const FormBinding& binding);

// While a form runs in the terminal: shows `text` as the caption of
// `window` when that is the form's, and says whether it was.
bool SetCaption(const void* window, std::wstring_view text);
// Whether a form is running in the terminal now.
bool IsRunning();
// While a form runs in the terminal: keeps `text` (a message box's) to write
// as one line on stderr once the terminal is put back, where it can be read.
void ShowMessage(std::string_view text);

}  // namespace platform::terminal
