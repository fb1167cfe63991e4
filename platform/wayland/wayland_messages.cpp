/*
 * Switches libwayland's process-wide client log handler between discarding messages and passing
 * them to ReportError.
 */
#include "platform/wayland/wayland_messages.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/software/error_report.h"

namespace {

void Drop(const char*, va_list) {}

__attribute__((format(printf, 1, 0))) void Report(const char* format, va_list arguments) {
  char text[512];
  // Text beyond 511 characters is cut off. A final newline is removed below, leaving the line
  // ending to ReportError.
  std::vsnprintf(text, sizeof text, format, arguments);
  const std::size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') {
    text[length - 1] = '\0';
  }
  platform::software::ReportError("%s", text);
}

}  // namespace

void platform::wayland::HoldWaylandMessages() { wl_log_set_handler_client(Drop); }
void platform::wayland::ReportWaylandMessages() { wl_log_set_handler_client(Report); }
