#include <time.h>

#include "platform/system.h"

// Milliseconds since the system started, kept to 32 bits so that it wraps like
// Windows' counter. The boot clock also counts time spent suspended; where it
// is missing (a browser has only a monotonic clock since the page opened),
// the monotonic clock.
DWORD GetTickCount() {
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
    clock_gettime(CLOCK_MONOTONIC, &now);
  }
  const auto milliseconds = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                            static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
  return static_cast<DWORD>(milliseconds);
}
