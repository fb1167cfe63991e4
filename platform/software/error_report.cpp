#include "platform/software/error_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

// glibc keeps the base name of argv[0] for error messages, so the programs
// need not pass their name on.
const char* platform::software::ProgramName() { return program_invocation_short_name; }

void platform::software::ReportError(const char* format, ...) {
  // The line is written at once (stderr is unbuffered), so that lines of
  // programs sharing a terminal do not interleave; longer text is cut.
  char line[1024];
  constexpr int kRoom = static_cast<int>(sizeof line) - 1;  // for the newline
  int length = std::clamp(std::snprintf(line, kRoom, "%s: ", ProgramName()), 0, kRoom - 1);
  va_list arguments;
  va_start(arguments, format);
  const int text = std::vsnprintf(line + length, static_cast<std::size_t>(kRoom - length), format, arguments);
  va_end(arguments);
  length = std::clamp(length + std::max(text, 0), 0, kRoom - 1);
  line[length] = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(length) + 1, stderr);
}
