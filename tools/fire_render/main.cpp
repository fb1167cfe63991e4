// fire-render: renders the fire of the Fire and Emberlux_ windows to PNG,
// GIF or raw files, without a window.

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/fire_render/fire_render_app.h"
#include "tools/fire_render/pending_output.h"

namespace {

// Interrupted: take the unfinished outputs away, then die of the signal as
// usual.
extern "C" void OnTerminatingSignal(int signal) {
  fire_render::RemovePendingTemporaries();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
  for (const int signal : fire_render::kTerminatingSignals) std::signal(signal, OnTerminatingSignal);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return fire_render::RunFireRender(args, std::cout, std::cerr);
}
