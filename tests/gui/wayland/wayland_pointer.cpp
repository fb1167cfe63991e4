// wayland-pointer: a pointer for a wlroots compositor that has none (headless
// sway), so that the window tests can click. It adds a virtual pointer to the
// seat (wlr-virtual-pointer-unstable-v1), plays the steps given as arguments
// and removes it:
//   move X Y W H   the pointer to (X, Y) of a W x H output layout (points)
//   press | release | click   the left button
//   sleep MS       a pause
// Before the first step it waits until clients have had time to take the new
// pointer (the seat gains it only now). Exit status 0 once every step has
// reached the compositor; 1, with a message, when it has no such protocol.

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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

bool Number(const char* text, std::uint32_t& value) {
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text, &end, 10);
  value = static_cast<std::uint32_t>(parsed);
  return end != text && *end == '\0' && parsed <= 0xFFFFFFFFUL;
}

int Usage(const char* step) {
  std::fprintf(stderr, "wayland-pointer: bad step '%s' (move X Y W H, press, release, click, sleep MS)\n", step);
  return 2;
}

void Button(wl_display* display, zwlr_virtual_pointer_v1* pointer, bool pressed) {
  zwlr_virtual_pointer_v1_button(pointer, Now(), kLeftButton,
                                 pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer);
  wl_display_roundtrip(display);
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
  std::this_thread::sleep_for(kSettle);

  int status = 0;
  for (int i = 1; i < argc && status == 0; ++i) {
    const std::string step = argv[i];
    if (step == "move" && i + 4 < argc) {
      std::uint32_t v[4];
      for (int k = 0; k < 4; ++k) {
        if (!Number(argv[i + 1 + k], v[k])) {
          return Usage(argv[i + 1 + k]);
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
    } else if (step == "sleep" && i + 1 < argc) {
      std::uint32_t ms = 0;
      if (!Number(argv[++i], ms)) {
        return Usage(argv[i]);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
      status = Usage(argv[i]);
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
