// Built into the sanitize build only (FIRE_SANITIZE). LeakSanitizer asks the
// executable for its suppressions and options through these hooks.
//
// libdbus: without a session bus (DBUS_SESSION_BUS_ADDRESS unset), the
// attempt that SDL's video start-up makes to reach one leaves a buffer of
// about 1 KiB that libdbus never frees, and SDL 2.26 has no way to shut
// libdbus down on quit. The pattern matches only allocations made inside
// libdbus itself; leaks of our own code are still reported.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

// A suppressed leak is not worth a table on stderr at every exit.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
