// Built into the sanitize build only (FIRE_SANITIZE). LeakSanitizer asks the
// executable for its suppressions and options through these hooks.
//
// libdbus: without a session bus (DBUS_SESSION_BUS_ADDRESS unset), the
// attempt that SDL's video start-up makes to reach one leaves a buffer of
// about 1 KiB that libdbus never frees, and SDL 2.26 has no way to shut
// libdbus down on quit. The pattern matches only allocations made inside
// libdbus itself; leaks of our own code are still reported.
//
// SDL 2.26's wayland driver (and Mesa's EGL, which it loads for every
// window) leaves a few allocations unfreed at quit. LeakSanitizer reads the
// suppressions when it checks, at exit, so they are added only for a program
// that ran on Wayland: there a leak through SDL is SDL's, since our Wayland
// buffers are made with libwayland directly; on X11 every leak through SDL is
// still reported. The stacks reach SDL only when unwound in full
// (ASAN_OPTIONS=fast_unwind_on_malloc=0, as the Wayland tests run them).

#include "platform/sdl/open_display.h"

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  if (platform::sdl::RanOnWayland()) {
    return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n";
  }
  return "leak:libdbus-1.so\n";
}

// A suppressed leak is not worth a table on stderr at every exit.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
