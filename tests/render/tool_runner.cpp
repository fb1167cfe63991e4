#include "tool_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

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

std::vector<std::string> ToolCommand(const std::vector<std::string>& args, const std::string& tool = {}) {
  std::vector<std::string> argv{FIRE_RENDER_LAUNCHER tool.empty() ? std::string(FIRE_RENDER_PATH) : tool};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// What the child does between vfork and exec, all of it prepared before:
// it lives in memory, not in registers that the child could clobber.
struct ChildPlan {
  char* const* argv;
  int streams[3];  // become the child's 0, 1 and 2
  bool closedOut;  // 1 is closed instead
  rlimit fileSize;
  bool limitFileSize;
  const char* directory;  // or null
  pid_t parent;           // the test
};

// vfork and exec rather than posix_spawn, for the file size limit and the
// working directory. Between the two the child only makes system calls on
// the plan, as posix_spawn's own child does. (Not fork: under qemu-user,
// which runs the cross-built tests, a forked child of this test program
// never gets as far as exec.)
[[gnu::noinline]] pid_t StartChild(const ChildPlan* plan) {
  const pid_t pid = vfork();
  if (pid == 0) {
    // dup2 onto a different number clears close-on-exec; onto the same one
    // it does not, so the streams are moved out of the way first.
    int moved[3];
    for (int stream = 0; stream < 3; ++stream) moved[stream] = fcntl(plan->streams[stream], F_DUPFD, 10);
    for (int stream = 0; stream < 3; ++stream) {
      if (moved[stream] < 0 || dup2(moved[stream], stream) < 0) _exit(126);
      close(moved[stream]);
    }
    if (plan->closedOut) close(STDOUT_FILENO);
    // The tool ends with the test, however the test ends; SIGTERM lets it
    // remove its temporary files. (An emulator that lacks the call only
    // loses that; the test may have ended already.)
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != plan->parent) _exit(126);
    const rlimit noCore{0, 0};  // a signal like SIGQUIT dumps no core here
    if (setrlimit(RLIMIT_CORE, &noCore) != 0) _exit(126);
    if (plan->limitFileSize && setrlimit(RLIMIT_FSIZE, &plan->fileSize) != 0) _exit(126);
    if (plan->directory != nullptr && chdir(plan->directory) != 0) _exit(126);
    execvp(plan->argv[0], plan->argv);
    _exit(127);
  }
  return pid;
}

pid_t Spawn(std::vector<std::string> argv, const std::string& outPath, const std::string& errPath,
            const ChildSetup& setup) {
  std::vector<char*> pointers;
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = setup.out >= 0 ? setup.out : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = setup.err >= 0 ? setup.err : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot open the child's standard streams");
  const ChildPlan plan{pointers.data(),
                       {in, out, err},
                       setup.closedOut,
                       {setup.fileSizeLimit, setup.fileSizeLimit},
                       setup.fileSizeLimit != 0,
                       setup.directory.empty() ? nullptr : setup.directory.c_str(),
                       getpid()};
  const pid_t pid = StartChild(&plan);
  close(in);
  if (setup.out < 0) close(out);
  if (setup.err < 0) close(err);
  if (pid < 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

}  // namespace

bool ToolIsEmulated() {
  const std::vector<std::string> command = ToolCommand({});
  return command.size() > 1;
}

std::string ToolForAnotherAccount(const ScratchDir& directory) {
  if (!ToolIsEmulated()) return "";
  const std::string tool = directory / "fire-render";
  if (chmod(directory.Path().c_str(), 0755) != 0) throw std::runtime_error("cannot open " + directory.Path() + " to others");
  std::filesystem::copy_file(FIRE_RENDER_PATH, tool);
  if (chmod(tool.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + tool + " runnable");
  return tool;
}

ScratchDir::ScratchDir() : path_(MakeTemporaryDirectory()) {}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::Entries() const { return EntriesOf(path_); }

std::vector<std::string> EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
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

ToolResult RunCommand(const std::vector<std::string>& argv, const ChildSetup& setup,
                      std::chrono::milliseconds deadline) {
  const ScratchDir capture;
  const pid_t pid = Spawn(argv, capture / "out", capture / "err", setup);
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
  return RunCommand(ToolCommand(args), {}, deadline);
}

ToolResult RunTool(const std::vector<std::string>& args, const ChildSetup& setup,
                   std::chrono::milliseconds deadline) {
  return RunCommand(ToolCommand(args, setup.tool), setup, deadline);
}

static std::vector<std::string> Under(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                                      const std::string& tool) {
  std::vector<std::string> argv = wrapper;
  for (std::string& word : ToolCommand(args, tool)) argv.push_back(std::move(word));
  return argv;
}

ToolResult RunToolUnder(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                        const ChildSetup& setup, std::chrono::milliseconds deadline) {
  return RunCommand(Under(wrapper, args, setup.tool), setup, deadline);
}

pid_t StartToolUnder(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                     const ChildSetup& setup) {
  return Spawn(Under(wrapper, args, setup.tool), "/dev/null", "/dev/null", setup);
}

ToolResult RunToolWithFileSizeLimit(const std::vector<std::string>& args, std::size_t limitBytes) {
  ChildSetup setup;
  setup.fileSizeLimit = limitBytes / 512 * 512;
  return RunCommand(ToolCommand(args, setup.tool), setup, std::chrono::minutes(3));
}

pid_t StartTool(const std::vector<std::string>& args, const ChildSetup& setup) {
  return Spawn(ToolCommand(args, setup.tool), "/dev/null", "/dev/null", setup);
}

bool HoldsFileIn(pid_t pid, const std::string& directory) {
  std::error_code error;
  const std::string prefix = directory + "/";
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.string().starts_with(prefix)) return true;
  }
  return false;
}

std::chrono::milliseconds ProcessorTime(pid_t pid) {
  // Fields 14 and 15 of /proc/PID/stat, after the parenthesised name.
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long ticks = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index >= 14) ticks += std::stoll(field);
  }
  return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

std::string ReadText(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

void WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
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
