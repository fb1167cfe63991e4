#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <stdexcept>

#include "support/poll.h"

extern char** environ;

namespace gui_test {

namespace {

// argv[0] as execvp would find it: a name with a slash as it is, otherwise
// the first executable of that name in PATH's directories. Empty if none.
std::string SearchPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::string directory = end > start ? directories.substr(start, end - start) : ".";
    const std::string candidate = directory + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// What the child does between vfork and exec, all prepared before, in
// memory (not in registers that the child could clobber).
struct ChildPlan {
  const char* path;
  char* const* argv;
  char* const* envp;
  const std::pair<int, int>* keepFds;  // (fd here, fd in the child)
  std::size_t keepCount;
  pid_t parent;
};

// vfork and exec: between the two the child makes only system calls on the
// plan, as posix_spawn's own child does. The child
// - gets a process group of its own, so stopping it reaches its children too;
// - is sent SIGTERM when the test ends, however it ends (a crash, a CTest
//   timeout's SIGKILL), so no server outlives its test (SIGTERM lets Xvfb
//   remove its lock file and socket). The signal comes when the thread that
//   started the child ends, so a child must be started from a thread that
//   outlives it (the test's own).
[[gnu::noinline]] pid_t StartChild(const ChildPlan* plan) {
  const pid_t pid = vfork();
  if (pid == 0) {
    if (setpgid(0, 0) != 0) _exit(126);
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) _exit(126);
    // The test may have ended before the line above.
    if (getppid() != plan->parent) _exit(126);
    for (std::size_t i = 0; i < plan->keepCount; ++i) {
      const auto [from, to] = plan->keepFds[i];
      if (from == to) {
        // dup2 onto the same number keeps close-on-exec: clear it.
        const int flags = fcntl(from, F_GETFD);
        if (flags < 0 || fcntl(from, F_SETFD, flags & ~FD_CLOEXEC) != 0) _exit(126);
      } else if (dup2(from, to) < 0) {
        _exit(126);
      }
    }
    execve(plan->path, plan->argv, plan->envp);
    _exit(127);
  }
  return pid;
}

}  // namespace

std::string ExitStatus::Describe() const {
  return exited ? "exit status " + std::to_string(code) : "killed by signal " + std::to_string(code);
}

Process Process::Spawn(const std::vector<std::string>& argv, const Environment& environment,
                       const std::vector<std::pair<int, int>>& keepFds) {
  if (argv.empty()) {
    throw std::runtime_error("no program to start");
  }
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string::npos) {
      variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  for (const auto& [name, value] : environment) {
    variables[name] = value;
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : variables) {
    envText.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& text : envText) {
    envp.push_back(text.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& text : args) {
    argp.push_back(text.data());
  }
  argp.push_back(nullptr);

  const std::string path = SearchPath(argv[0]);
  if (path.empty()) {
    throw std::runtime_error("cannot start " + argv[0] + ": not found on PATH");
  }
  const ChildPlan plan{path.c_str(), argp.data(), envp.data(), keepFds.data(), keepFds.size(), getpid()};
  const pid_t pid = StartChild(&plan);
  if (pid < 0) {
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(errno));
  }
  return Process(pid);
}

Process::Process(Process&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = -1; }

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Stop(SIGTERM, 2000ms);
    pid_ = other.pid_;
    status_ = other.status_;
    other.pid_ = -1;
  }
  return *this;
}

Process::~Process() { Stop(SIGTERM, 2000ms); }

bool Process::Reap(bool block) {
  if (pid_ <= 0 || status_) {
    return status_.has_value();
  }
  int raw = 0;
  pid_t result;
  do {
    result = waitpid(pid_, &raw, block ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == pid_) {
    ExitStatus status;
    status.exited = WIFEXITED(raw);
    status.code = status.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
    status_ = status;
    return true;
  }
  if (result < 0) {
    // Not our child any more (reaped elsewhere): treat it as gone.
    status_ = ExitStatus{false, 0};
    return true;
  }
  return false;
}

bool Process::IsRunning() { return pid_ > 0 && !Reap(false); }

std::optional<ExitStatus> Process::WaitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) {
    return std::nullopt;
  }
  WaitUntil([this] { return Reap(false); }, timeout, 2ms);
  return status_;
}

void Process::Stop(int signal, std::chrono::milliseconds grace) {
  if (pid_ <= 0) {
    return;
  }
  if (!Reap(false)) {
    // The whole process group: the child and any helper it started (such as
    // a message box's process).
    kill(-pid_, signal);
    if (!WaitUntil([this] { return Reap(false); }, grace, 2ms)) {
      kill(-pid_, SIGKILL);
      Reap(true);
    }
  }
  // Helpers the child left behind in its group.
  kill(-pid_, SIGKILL);
}

std::optional<std::chrono::nanoseconds> ProcessorTime(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(file, stat)) return std::nullopt;
  // The command's name, in parentheses, may hold spaces: the fields that
  // matter come after its closing one, from the state (field 3) on; user
  // and system time are fields 14 and 15, in clock ticks.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i < 14 && fields >> field; ++i) {
  }
  unsigned long long user = 0;
  unsigned long long system = 0;
  if (!(fields >> user >> system)) return std::nullopt;
  const auto ticksPerSecond = static_cast<unsigned long long>(sysconf(_SC_CLK_TCK));
  return std::chrono::nanoseconds((user + system) * 1'000'000'000ULL / ticksPerSecond);
}

std::optional<double> ProcessorShare(pid_t pid, std::chrono::milliseconds span) {
  const auto wallBefore = std::chrono::steady_clock::now();
  const auto before = ProcessorTime(pid);
  std::this_thread::sleep_for(span);
  const auto after = ProcessorTime(pid);
  const auto wall = std::chrono::steady_clock::now() - wallBefore;
  if (!before || !after) return std::nullopt;
  return std::chrono::duration<double>(*after - *before).count() / std::chrono::duration<double>(wall).count();
}

ExitStatus RunCommand(const std::vector<std::string>& argv, const Environment& environment,
                      std::chrono::milliseconds timeout) {
  Process process = Process::Spawn(argv, environment);
  if (auto status = process.WaitForExit(timeout)) {
    return *status;
  }
  process.Stop(SIGKILL, 0ms);
  return process.Status().value_or(ExitStatus{false, SIGKILL});
}

}  // namespace gui_test
