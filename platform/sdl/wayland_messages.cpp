/*
 * Switches libwayland-client's log handler between one that discards messages and one that passes
 * them to ReportError.
 */
#include "platform/sdl/wayland_messages.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/sdl/error_report.h"

namespace {

void Drop(const char*, va_list) {}

__attribute__((format(printf, 1, 0))) void Report(const char* format, va_list arguments) {
  char text[512];
  // Cuts a message at 511 bytes but still terminates it, which strlen needs.
  std::vsnprintf(text, sizeof text, format, arguments);
  const std::size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') {
    text[length - 1] = '\0';
  }
  // Passed as an argument, so percent signs stay literal.
  platform::sdl::ReportError("%s", text);
}

}  // namespace

void platform::sdl::HoldWaylandMessages() { wl_log_set_handler_client(Drop); }
void platform::sdl::ReportWaylandMessages() { wl_log_set_handler_client(Report); }
