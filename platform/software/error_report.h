#pragma once

// What the backends say on stderr: one line per failure, starting with
// the program's name, as command-line tools do.

namespace platform::software {

// The name the program was started under: the last part of argv[0].
const char* ProgramName();

// Writes "<program>: " and the formatted text as one line to stderr.
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform::software
