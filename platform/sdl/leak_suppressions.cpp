// Built into the sanitize build only (FIRE_SANITIZE). AddressSanitizer and
// LeakSanitizer ask the executable for its options and suppressions through
// these hooks.
//
// libdbus: without a session bus (DBUS_SESSION_BUS_ADDRESS unset), the
// attempt that SDL's video start-up makes to reach one leaves a buffer of
// about 1 KiB that libdbus never frees, and SDL 2.26 has no way to shut
// libdbus down on quit. The pattern matches only allocations made inside
// libdbus itself; leaks of our own code are still reported. (On Wayland SDL's
// video is never started: the Wayland backend frees all it makes.) Full
// unwinding is the default, so that a stack shows the library it came
// through; ASAN_OPTIONS=fast_unwind_on_malloc=1 still chooses the fast one.

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

// A suppressed leak is not worth a table on stderr at every exit.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
