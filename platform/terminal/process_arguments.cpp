#include "platform/terminal/process_arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace platform::terminal {

namespace {

int g_argc = 0;
char** g_argv = nullptr;

void KeepArguments(int argc, char** argv, char** /*environment*/) {
  g_argc = argc;
  g_argv = argv;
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

std::vector<std::string> ReadArguments() {
  if (g_argv == nullptr) {
    return FromProcCmdline();
  }
  std::vector<std::string> words;
  for (int i = 1; i < g_argc && g_argv[i] != nullptr; ++i) {
    words.emplace_back(g_argv[i]);
  }
  return words;
}

}  // namespace

const std::vector<std::string>& ProcessArguments() {
  static const std::vector<std::string> arguments = ReadArguments();
  return arguments;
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
