#include <time.h>

#include "platform/system.h"

// Milliseconds since the system started (the boot clock, which also counts
// time spent suspended), kept to 32 bits so that it wraps like Windows' counter.
DWORD GetTickCount() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const auto milliseconds = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                            static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
  return static_cast<DWORD>(milliseconds);
}
