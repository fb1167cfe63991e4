#include "tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace render_test {
namespace {

std::string MakeTemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fire-render-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

// Empty, or the emulator that runs a cross-built tool.
#ifndef FIRE_RENDER_LAUNCHER
#define FIRE_RENDER_LAUNCHER
#endif

std::vector<std::string> ToolCommand(const std::vector<std::string>& args) {
  std::vector<std::string> argv{FIRE_RENDER_LAUNCHER FIRE_RENDER_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

pid_t Spawn(std::vector<std::string> argv, const std::string& outPath, const std::string& errPath) {
  std::vector<char*> pointers;
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

}  // namespace

ScratchDir::ScratchDir() : path_(MakeTemporaryDirectory()) {}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

int WaitForChild(pid_t pid, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status;
}

namespace {

ToolResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds deadline) {
  const ScratchDir capture;
  const pid_t pid = Spawn(argv, capture / "out", capture / "err");
  const int status = WaitForChild(pid, deadline);
  ToolResult result;
  result.exited = status != -1 && WIFEXITED(status);
  if (result.exited) result.status = WEXITSTATUS(status);
  result.out = ReadText(capture / "out");
  result.err = ReadText(capture / "err");
  return result;
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args, std::chrono::milliseconds deadline) {
  return RunCommand(ToolCommand(args), deadline);
}

ToolResult RunToolWithFileSizeLimit(const std::vector<std::string>& args, std::size_t limitBytes) {
  std::vector<std::string> argv{"/bin/sh", "-c",
                                "ulimit -f " + std::to_string(limitBytes / 512) + " && trap '' XFSZ && exec \"$0\" \"$@\""};
  const auto tool = ToolCommand(args);
  argv.insert(argv.end(), tool.begin(), tool.end());
  return RunCommand(argv, std::chrono::minutes(3));
}

pid_t StartTool(const std::vector<std::string>& args) { return Spawn(ToolCommand(args), "/dev/null", "/dev/null"); }

std::string ReadText(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

std::vector<std::int32_t> ReadInt32LittleEndian(const std::string& path) {
  const std::string bytes = ReadText(path);
  std::vector<std::int32_t> words(bytes.size() / 4);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b) {
      value = (value << 8) | static_cast<unsigned char>(bytes[4 * i + static_cast<std::size_t>(b)]);
    }
    words[i] = static_cast<std::int32_t>(value);
  }
  if (bytes.size() % 4 != 0) words.push_back(0x7EADBEEF);  // a size no raw file may have
  return words;
}

}  // namespace render_test
