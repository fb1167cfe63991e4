#include "support/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

#include "support/poll.h"

extern char** environ;

namespace gui_test {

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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const auto& [from, to] : keepFds) {
    posix_spawn_file_actions_adddup2(&actions, from, to);
  }
  // The child gets its own process group, so stopping it reaches its children too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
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
