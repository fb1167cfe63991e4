#pragma once

// Reading a file that a child process still writes to. The child's stderr
// is the test's own temporary file, so both share one open file and one file
// offset: seeking and reading there would move the point where the child's
// next write lands, and that write would overwrite what the log already
// holds. Reading by position leaves the offset alone.

#include <unistd.h>

#include <cstdio>
#include <string>

namespace gui_test {

// Everything written to `file` so far, from its start.
inline std::string WrittenSoFar(std::FILE* file) {
  std::string text;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fileno(file), buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  return text;
}

}  // namespace gui_test
