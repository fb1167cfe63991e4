// wayland-pointer: a pointer for a wlroots compositor that has none (headless
// sway), so that the window tests can click. It adds a virtual pointer to the
// seat (wlr-virtual-pointer-unstable-v1) and plays steps:
//   move X Y W H   the pointer to (X, Y) of a W x H output layout (points)
//   press | release | click   the left button
//   sleep MS       a pause
// Steps given as arguments are played once, after a pause in which clients
// can take the new pointer (the seat gains it only now). Without arguments it
// prints "ready" once the pointer exists, then plays each line of standard
// input and answers "ok" (or "error") once its steps have reached the
// compositor, until end of input: started before the program under test,
// the pointer is there when the program binds the seat. Exit status 0; 1,
// with a message, when the compositor has no such protocol; 2 for a bad step.

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT
constexpr auto kSettle = std::chrono::milliseconds(150);

struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto& globals = *static_cast<Globals*>(data);
  if (globals.seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    globals.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

void Withdrawn(void*, wl_registry*, std::uint32_t) {}

std::uint32_t Now() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Number(const std::string& text, std::uint32_t& value) {
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
  value = static_cast<std::uint32_t>(parsed);
  return !text.empty() && text[0] != '-' && *end == '\0' && parsed <= 0xFFFFFFFFUL;
}

int Usage(const std::string& step) {
  std::fprintf(stderr, "wayland-pointer: bad step '%s' (move X Y W H, press, release, click, sleep MS)\n",
               step.c_str());
  return 2;
}

void Button(wl_display* display, zwlr_virtual_pointer_v1* pointer, bool pressed) {
  zwlr_virtual_pointer_v1_button(pointer, Now(), kLeftButton,
                                 pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer);
  wl_display_roundtrip(display);
}

// Plays the steps; 0, or the status of a bad step (nothing after it is played).
int Play(wl_display* display, zwlr_virtual_pointer_v1* pointer, const std::vector<std::string>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string& step = steps[i];
    if (step == "move" && i + 4 < steps.size()) {
      std::uint32_t v[4];
      for (std::size_t k = 0; k < 4; ++k) {
        if (!Number(steps[i + 1 + k], v[k])) {
          return Usage(steps[i + 1 + k]);
        }
      }
      i += 4;
      zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), v[0], v[1], v[2], v[3]);
      zwlr_virtual_pointer_v1_frame(pointer);
      wl_display_roundtrip(display);
    } else if (step == "press" || step == "release") {
      Button(display, pointer, step == "press");
    } else if (step == "click") {
      Button(display, pointer, true);
      Button(display, pointer, false);
    } else if (step == "sleep" && i + 1 < steps.size()) {
      std::uint32_t ms = 0;
      if (!Number(steps[++i], ms)) {
        return Usage(steps[i]);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
      return Usage(step);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wayland-pointer: no compositor at WAYLAND_DISPLAY\n");
    return 1;
  }
  Globals globals;
  const wl_registry_listener listener{Announced, Withdrawn};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &globals);
  wl_display_roundtrip(display);
  if (globals.manager == nullptr) {
    std::fprintf(stderr, "wayland-pointer: the compositor offers no zwlr_virtual_pointer_manager_v1\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
  wl_display_roundtrip(display);

  int status = 0;
  if (argc > 1) {
    std::this_thread::sleep_for(kSettle);
    status = Play(display, pointer, std::vector<std::string>(argv + 1, argv + argc));
  } else {
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream words(line);
      std::vector<std::string> steps;
      for (std::string word; words >> word;) steps.push_back(word);
      std::cout << (Play(display, pointer, steps) == 0 ? "ok" : "error") << std::endl;
    }
  }
  // The last events reach the clients before the pointer goes.
  std::this_thread::sleep_for(kSettle);
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
  if (globals.seat != nullptr) {
    wl_seat_destroy(globals.seat);
  }
  wl_registry_destroy(registry);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return status;
}
