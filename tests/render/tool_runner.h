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

struct ToolResult {
  bool exited = false;  // false: killed by a signal, or past the deadline
  int status = -1;      // the exit status when it exited
  std::string out;
  std::string err;
};

// Runs the real fire-render with the arguments, stdin from /dev/null, and
// waits for it; past the deadline it is killed and reported as not exited.
ToolResult RunTool(const std::vector<std::string>& args,
                   std::chrono::milliseconds deadline = std::chrono::minutes(3));

// Runs fire-render as RunTool does, but with files limited to `limitBytes`
// (rounded down to 512-byte blocks) and SIGXFSZ ignored, so a write past the
// limit fails with EFBIG the way a full disk makes it fail.
ToolResult RunToolWithFileSizeLimit(const std::vector<std::string>& args, std::size_t limitBytes);

// Starts fire-render without waiting; output and errors go to /dev/null.
pid_t StartTool(const std::vector<std::string>& args);

// Waits for the child until the deadline; kills it past that. Returns the
// waitpid status, or -1 if it had to be killed.
int WaitForChild(pid_t pid, std::chrono::milliseconds deadline);

std::string ReadText(const std::string& path);
std::vector<std::int32_t> ReadInt32LittleEndian(const std::string& path);

}  // namespace render_test
