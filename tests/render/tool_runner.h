#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace render_test {

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the directory, sorted, hidden ones included.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

// True when the tool runs under an emulator (a cross build's tests), whose
// own system calls are then what /proc and strace see.
bool ToolIsEmulated();

// The tool for another account to run. Under an emulator it is the emulator
// that opens the tool, with the account's own rights once setpriv has dropped
// root's, so the account gets a copy in `directory` (made 0755) that every
// user may reach, for a build tree that no other user may enter (a clone in
// root's home, or in a private temporary folder). Natively: empty, the
// build's own.
std::string ToolForAnotherAccount(const ScratchDir& directory);

// The names in a directory, sorted, hidden ones included.
std::vector<std::string> EntriesOf(const std::string& directory);

struct ToolResult {
  bool exited = false;  // false: killed by a signal, or past the deadline
  int status = -1;      // the exit status when it exited
  std::string out;
  std::string err;
};

// How the child is set up besides its arguments. Standard input is always
// /dev/null.
struct ChildSetup {
  int out = -1;          // a descriptor for its standard output; -1: captured
  int err = -1;          // the same for standard error
  std::string directory;  // where it runs; empty: here
  std::size_t fileSizeLimit = 0;  // RLIMIT_FSIZE in bytes; 0: none
  bool closedOut = false;  // its standard output closed (">&-")
  std::string tool{};      // the tool's file to run; empty: the build's own
};

// Runs the real fire-render with the arguments and waits for it; past the
// deadline it is killed and reported as not exited. Whatever it writes to
// standard output and error is captured unless the setup gives descriptors.
ToolResult RunTool(const std::vector<std::string>& args,
                   std::chrono::milliseconds deadline = std::chrono::minutes(3));
ToolResult RunTool(const std::vector<std::string>& args, const ChildSetup& setup,
                   std::chrono::milliseconds deadline = std::chrono::minutes(3));

// Runs fire-render as RunTool does, under another program: `wrapper` comes
// first and runs the tool's command, which follows it.
ToolResult RunToolUnder(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                        const ChildSetup& setup = {}, std::chrono::milliseconds deadline = std::chrono::minutes(1));

// Runs fire-render as RunTool does, but with files limited to `limitBytes`
// (rounded down to 512-byte blocks), as `ulimit -f` does: a write past the
// limit raises SIGXFSZ and, ignored, fails with EFBIG as a full disk would.
ToolResult RunToolWithFileSizeLimit(const std::vector<std::string>& args, std::size_t limitBytes);

// Starts fire-render without waiting; output and errors go to /dev/null
// unless the setup gives descriptors.
pid_t StartTool(const std::vector<std::string>& args, const ChildSetup& setup = {});
pid_t StartToolUnder(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                     const ChildSetup& setup = {});

// True once the child holds a descriptor open on a file in `directory`
// (named or unnamed, as /proc shows it).
bool HoldsFileIn(pid_t pid, const std::string& directory);

// The child's processor time so far (user and system), from /proc.
std::chrono::milliseconds ProcessorTime(pid_t pid);

// Waits until the condition holds or the deadline passes; returns whether it
// held.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::minutes(1));

// Waits for the child until the deadline; kills it past that. Returns the
// waitpid status, or -1 if it had to be killed.
int WaitForChild(pid_t pid, std::chrono::milliseconds deadline);

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
std::vector<std::int32_t> ReadInt32LittleEndian(const std::string& path);

}  // namespace render_test

#include <thread>

template <typename Condition>
bool render_test::WaitUntil(Condition condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
