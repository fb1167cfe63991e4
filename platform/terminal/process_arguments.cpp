#include "platform/terminal/process_arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace platform::terminal {

namespace {

// The arguments, copied at once: main() may rearrange or rewrite argv
// (getopt permutes it, GoogleTest removes its own flags) before the runtime
// reads them.
std::vector<std::string>* g_kept = nullptr;

void KeepArguments(int argc, char** argv, char** /*environment*/) {
  static std::vector<std::string> kept;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) kept.emplace_back(argv[i]);
  g_kept = &kept;
}

// Run by glibc with main()'s arguments before main(); kept by the linker
// because this file's ProcessArguments is what the runtime calls.
[[gnu::used, gnu::section(".init_array")]] void (*const kKeepArguments)(int, char**, char**) = KeepArguments;

std::vector<std::string> FromProcCmdline() {
  std::string all;
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char bytes[4096];
    for (ssize_t got; (got = read(fd, bytes, sizeof bytes)) > 0;) all.append(bytes, static_cast<std::size_t>(got));
    close(fd);
  }
  std::vector<std::string> words;
  std::string word;
  for (const char c : all) {
    if (c == '\0') {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!words.empty()) {
    words.erase(words.begin());
  }
  return words;
}

}  // namespace

const std::vector<std::string>& ProcessArguments() {
  if (g_kept != nullptr) return *g_kept;
  static const std::vector<std::string> fromProc = FromProcCmdline();
  return fromProc;
}

RuntimeOptions ReadRuntimeOptions(const std::vector<std::string>& arguments) {
  RuntimeOptions options;
  for (const std::string& argument : arguments) {
    std::string_view name = argument;
    if (name.substr(0, 2) == "--") {
      name.remove_prefix(2);
    } else if (name.substr(0, 1) == "-") {
      name.remove_prefix(1);
    } else {
      continue;
    }
    if (name == "terminal") {
      options.terminal = true;
    } else if (name == "help") {
      options.help = true;
    } else if (name == "version") {
      options.version = true;
    }
  }
  return options;
}

}  // namespace platform::terminal
