// platform::Run on Linux: the one place where the form runtime reads the
// process's command line and chooses where the form runs. Here, because
// every Linux program (Fire, Emberlux_, fire-saver) links this library and
// enters it through Run, and because only here are both backends known:
// the window on the display (SDL, X11 or Wayland) and the terminal.
//   --help, --version  printed here, without any display; exit 0, or 1 when
//                      they cannot be written
//   --terminal         the terminal on standard output (platform/terminal)
//   otherwise          a window on the display
// Other arguments are left alone (the saver reads its own before Run).

#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/form.h"
#include "platform/software/error_report.h"
#include "platform/sdl/form_impl.h"
#include "platform/sdl/run_on_display.h"
#include "platform/terminal/form_terminal.h"
#include "platform/terminal/process_arguments.h"

namespace {

std::string HelpText(const platform::Form& form) {
  const std::string name = platform::software::ProgramName();
  const bool saver = form.Properties().endOnActivity;
  return "Usage: " + name + " [--terminal]\n" +
         (saver ? "The fire as a screen saver.\n" : "Animates a fire in a window of 494 x 368 pixels.\n") +
         "\n"
         "  --terminal  draw in the terminal on standard output instead of a window\n"
         "  --help      print this help and exit\n"
         "  --version   print the version and exit\n"
         "\n"
         "The window opens on the Wayland compositor named by WAYLAND_DISPLAY, else on the X\n"
         "server named by DISPLAY. In a terminal the picture is two pixels to a cell below a\n"
         "caption bar, in 24-bit colour where COLORTERM is truecolor or 24bit, else in the\n"
         "256-colour palette; the mouse acts as on the window, and Ctrl+C ends it.\n";
}

// Writes `text` to standard output, all of it, as fire-render does: a
// failure (a full device, a closed pipe or descriptor) is one line on
// stderr and exit status 1.
int PrintAndExit(const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);
  const bool wrote = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (!wrote || std::fflush(stdout) != 0 || close(STDOUT_FILENO) != 0) {
    platform::software::ReportError("write error: %s", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int platform::Run(Form& form) {
  const terminal::RuntimeOptions options = terminal::ReadRuntimeOptions(terminal::ProcessArguments());
  if (options.help) {
    return PrintAndExit(HelpText(form));
  }
  if (options.version) {
    return PrintAndExit(std::string(software::ProgramName()) + " " + FIRE_VERSION + "\n");
  }
  if (options.terminal) {
    return terminal::Run(form.GetImpl().Binding());
  }
  return sdl::RunOnDisplay(form);
}
