// Built into the sanitize build only (FIRE_SANITIZE). AddressSanitizer and
// LeakSanitizer ask the executable for its options and suppressions through
// these hooks.
//
// libdbus: without a session bus (DBUS_SESSION_BUS_ADDRESS unset), the
// attempt that SDL's video start-up makes to reach one leaves a buffer of
// about 1 KiB that libdbus never frees, and SDL 2.26 has no way to shut
// libdbus down on quit. The pattern matches only allocations made inside
// libdbus itself; leaks of our own code are still reported.
//
// SDL 2.26's wayland driver (and Mesa's EGL, which it loads for every
// window) leaves a few allocations unfreed at quit, however the program
// ends (SIGTERM, a click, the close button): proxies that libwayland-client
// allocates for SDL, SDL's own buffers, and Mesa's, in libraries unloaded by
// the time LeakSanitizer looks. LeakSanitizer reads the suppressions when it
// checks, at exit, so they are added only for a program that ran on Wayland:
// there a leak through SDL is SDL's, since our Wayland buffers are made with
// libwayland directly; on X11 every leak through SDL is still reported, and
// so is everything of ours that libwayland-client calls back (no pattern
// names that library). The stacks reach SDL (through libwayland-client, and
// through the unloaded Mesa libraries, which no name can match) only when
// unwound in full, so full unwinding is the default here;
// ASAN_OPTIONS=fast_unwind_on_malloc=1 still chooses the fast one, at the
// price of those reports.

#include "platform/sdl/open_display.h"

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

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
