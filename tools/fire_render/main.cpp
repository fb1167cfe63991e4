// fire-render: renders the fire of the Fire and Emberlux_ windows to PNG,
// GIF or raw files, without a window.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// A standard stream that was closed on entry gets a descriptor that can be
// neither read nor written (O_PATH), so that writing to it still fails with
// EBADF and no file the tool opens takes its number.
void HoldClosedStandardStreams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
      const int placeholder = open("/", O_PATH | O_CLOEXEC);
      if (placeholder >= 0 && placeholder != stream) {
        dup2(placeholder, stream);
        close(placeholder);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  HandleSignals();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const fire_render::Terminals terminals{isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1};
  const int status = fire_render::RunFireRender(args, std::cout, std::cerr, terminals);
  // As GNU tools do: standard output's last bytes can fail as late as its
  // close, and that is a failure too. (Closed by descriptor: the stream
  // itself is still flushed, with nothing in it, at exit.)
  if (status == 0 && (std::fflush(stdout) != 0 || close(STDOUT_FILENO) != 0) && errno != EBADF) {
    std::cerr << "fire-render: write error: " << std::strerror(errno) << '\n';
    return 1;
  }
  return status;
}
