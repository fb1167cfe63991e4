// fire-render: renders the fire of the Fire and Emberlux_ windows to PNG,
// GIF or raw files, without a window.

#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "tools/fire_render/fire_render_app.h"
#include "tools/fire_render/pending_output.h"

namespace {

// Interrupted: take the named temporary files away (unnamed ones vanish by
// themselves), then die of the signal as usual.
extern "C" void OnTerminatingSignal(int signal) {
  fire_render::RemovePendingTemporaries();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void HandleSignals() {
  // A closed pipe or a file size limit is a failed write (EPIPE, EFBIG),
  // reported like any other, not a silent death.
  for (int ignored : {SIGPIPE, SIGXFSZ}) ::signal(ignored, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (const int terminating : fire_render::kTerminatingSignals) {
    struct sigaction previous {};
    // A signal ignored on entry (nohup, a shell's background job) stays so.
    if (sigaction(terminating, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(terminating, &action, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  HandleSignals();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const fire_render::Terminals terminals{isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1};
  return fire_render::RunFireRender(args, std::cout, std::cerr, terminals);
}
