#pragma once

// A child process started by a test: spawned with extra environment, waited
// for with a deadline, and killed and reaped when the object goes away, or
// sent SIGTERM when the test process itself ends without that (a crash, a
// timeout).

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gui_test {

struct ExitStatus {
  bool exited = false;  // ended by exit(); otherwise by a signal
  int code = 0;         // the exit status, or the signal number
  bool Succeeded() const { return exited && code == 0; }
  std::string Describe() const;
};

// Environment entries "NAME=value" added to (or replacing those of) the
// test's own environment.
using Environment = std::vector<std::pair<std::string, std::string>>;

class Process {
 public:
  Process() = default;
  // Starts argv[0] (searched on PATH) with the test's environment plus
  // `environment`. `keepFds` pairs (fd in this process, fd in the child)
  // are passed on. Throws std::runtime_error when it cannot start.
  static Process Spawn(const std::vector<std::string>& argv, const Environment& environment = {},
                       const std::vector<std::pair<int, int>>& keepFds = {});

  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  // True while the child has not ended (reaps it if it has).
  bool IsRunning();
  // Waits until the child ends; nothing when it is still running at the deadline.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout);
  // The status, once it has ended.
  const std::optional<ExitStatus>& Status() const { return status_; }
  // Asks the child to end with `signal`, then after `grace` kills it; reaps it.
  void Stop(int signal, std::chrono::milliseconds grace);

 private:
  explicit Process(pid_t pid) : pid_(pid) {}
  bool Reap(bool block);

  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
};

// The processor time (user and system) process `pid` has used so far, from
// /proc; nothing once it has gone.
std::optional<std::chrono::nanoseconds> ProcessorTime(pid_t pid);

// The share of the wall time that a running process spends on a processor,
// measured over `span`: near 1 for one that spins, near 0 for one that
// sleeps. Nothing when it ends meanwhile.
std::optional<double> ProcessorShare(pid_t pid, std::chrono::milliseconds span);

// Runs a command to its end (deadline `timeout`, then it is killed) and
// returns its status.
ExitStatus RunCommand(const std::vector<std::string>& argv, const Environment& environment,
                      std::chrono::milliseconds timeout);

}  // namespace gui_test
