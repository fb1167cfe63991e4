// The moment the outputs are put in place, cut into where it is most
// fragile: a SIGKILL while the outputs are synced, a caught signal or a
// failing rename between two renames (both made to happen under strace,
// which can inject a signal or an error at the n-th call of a system call),
// and a target changed while the fire is rendered (at a FIFO's pace, so the
// change comes at a known point).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using render_test::ReadText;
using render_test::ScratchDir;
using render_test::ToolResult;
using render_test::WriteText;

// strace running the tool with `inject` (an -e inject= expression); its
// own output goes nowhere. A sanitized tool is told to look for no leaks,
// which LeakSanitizer cannot do under a tracer.
std::vector<std::string> Strace(const std::string& traced, const std::string& inject) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string(asan != nullptr && *asan != '\0' ? asan : "") +
                              (asan != nullptr && *asan != '\0' ? ":" : "") + "detect_leaks=0";
  std::vector<std::string> wrapper = {"env", "ASAN_OPTIONS=" + options, "strace", "-f", "-qq", "-o", "/dev/null"};
  if (!traced.empty()) {
    for (const std::string& option : {"trace=" + traced, "inject=" + inject}) {
      wrapper.push_back("-e");
      wrapper.push_back(option);
    }
  }
  return wrapper;
}

bool HaveStrace() {
  // Under an emulator strace would count the emulator's own system calls.
  if (render_test::ToolIsEmulated()) return false;
  return render_test::RunToolUnder(Strace("", ""), {"--version"}).status == 0;
}

// Existing outputs whose old bytes show whether each was replaced.
class Commit : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.png", "b.gif", "c.raw"}) WriteText(dir_ / name, "old");
  }
  std::vector<std::string> Outputs() const {
    return {"--size", "17x9", "--seed", "3", "--png", dir_ / "a.png", "--gif", dir_ / "b.gif", "--raw-field",
            dir_ / "c.raw"};
  }
  bool Replaced(const char* name) const { return ReadText(dir_ / name) != "old"; }

  // Runs the tool on `outputs` plus --raw-pixels to a FIFO in dir_ that
  // holds more than a pipe's buffer: once its first bytes come, all
  // rendering is done and nothing is committed, and `change` is made then.
  // Returns the tool's wait status; its standard error goes to `err`.
  int RunChangingTheDirectoryMidWrite(std::vector<std::string> outputs, const std::function<void()>& change,
                                      const std::filesystem::path& err) {
    EXPECT_EQ(mkfifo((dir_ / "pixels").c_str(), 0600), 0);
    const int reader = open((dir_ / "pixels").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(reader, 0);
    render_test::ChildSetup setup;
    setup.err = open(err.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    outputs.insert(outputs.end(), {"--raw-pixels", dir_ / "pixels"});
    const pid_t pid = render_test::StartTool(outputs, setup);
    close(setup.err);
    pollfd ready{reader, POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 60000), 1) << "no pixels came";
    change();
    EXPECT_EQ(fcntl(reader, F_SETFL, 0), 0);
    char buffer[65536];
    while (read(reader, buffer, sizeof buffer) > 0) {
    }
    close(reader);
    return render_test::WaitForChild(pid, std::chrono::seconds(60));
  }

  ScratchDir dir_;
};

// Killed while the second output is synced: no output has a name yet
// besides its target's, so nothing is left, and nothing is replaced.
TEST_F(Commit, KilledWhileSyncingLeavesNoHiddenName) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace to stop the tool at its second fsync";
  const int probe = open(dir_.Path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "no O_TMPFILE here: the temporary files are named from the start";
  close(probe);
  const ToolResult result =
      render_test::RunToolUnder(Strace("fsync", "fsync:error=EIO:signal=SIGKILL:when=2"), Outputs());
  EXPECT_FALSE(result.exited && result.status == 0) << "the tool was not killed";
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.png", "b.gif", "c.raw"}));
  EXPECT_FALSE(Replaced("a.png") || Replaced("b.gif") || Replaced("c.raw"));
}

// A terminating signal at the first rename is acted on after the last: the
// tool still dies of it, with every output in place, never some of them.
TEST_F(Commit, SignalAtTheFirstRenameWaitsForTheLast) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace to signal the tool at its first rename";
  const ToolResult result = render_test::RunToolUnder(
      Strace("renameat,renameat2", "renameat,renameat2:signal=SIGTERM:when=1"), Outputs());
  EXPECT_FALSE(result.exited && result.status == 0) << "the signal was lost";
  EXPECT_TRUE(Replaced("a.png") && Replaced("b.gif") && Replaced("c.raw"));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.png", "b.gif", "c.raw"}));
}

// A rename that still fails after the checks (here an injected I/O error
// at the second) is reported with the outputs already written.
TEST_F(Commit, FailedRenameNamesTheOutputsAlreadyWritten) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace to fail the tool's second rename";
  const ToolResult result =
      render_test::RunToolUnder(Strace("renameat,renameat2", "renameat,renameat2:error=EIO:when=2"), Outputs());
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "fire-render: cannot write " + (dir_ / "b.gif") + ": Input/output error; already written: " +
                            (dir_ / "a.png") + "\n");
  EXPECT_TRUE(Replaced("a.png"));
  EXPECT_FALSE(Replaced("b.gif") || Replaced("c.raw"));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.png", "b.gif", "c.raw"}));
}

// An output replaced by a directory while the fire is rendered: found
// before the first rename, so no output is replaced. The last output is a
// FIFO holding more than a pipe's buffer, so the tool is still writing it,
// all rendering done and nothing committed, when the change is made.
TEST_F(Commit, TargetMadeADirectoryDuringTheRenderIsFoundBeforeAnyRename) {
  const ScratchDir capture;
  const int status = RunChangingTheDirectoryMidWrite(
      {"--size", "400x300", "--png", dir_ / "a.png", "--gif", dir_ / "b.gif"},
      [&] {
        std::filesystem::remove(dir_ / "b.gif");
        std::filesystem::create_directories(dir_ / "b.gif/inside");
      },
      capture / "err");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadText(capture / "err"), "fire-render: cannot write " + (dir_ / "b.gif") +
                                           ": it was changed by another process after fire-render looked at it\n");
  EXPECT_FALSE(Replaced("a.png"));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"a.png", "b.gif", "c.raw", "pixels"}));
}

// The second output's directory made read-only while the fire is rendered
// (at the same FIFO's pace): found before the first rename, so the first
// output is not replaced either. Root may write any directory.
TEST_F(Commit, DirectoryMadeReadOnlyDuringTheRenderIsFoundBeforeAnyRename) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only directory";
  std::filesystem::create_directory(dir_ / "sub");
  WriteText(dir_ / "sub/b.gif", "old");
  const ScratchDir capture;
  const int status = RunChangingTheDirectoryMidWrite(
      {"--size", "400x300", "--png", dir_ / "a.png", "--gif", dir_ / "sub/b.gif"},
      [&] { ASSERT_EQ(chmod((dir_ / "sub").c_str(), 0555), 0); }, capture / "err");
  chmod((dir_ / "sub").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadText(capture / "err"), "fire-render: cannot write " + (dir_ / "sub/b.gif") + ": Permission denied\n");
  EXPECT_FALSE(Replaced("a.png"));
  EXPECT_EQ(ReadText(dir_ / "sub/b.gif"), "old");
  EXPECT_EQ(render_test::EntriesOf(dir_ / "sub"), std::vector<std::string>{"b.gif"});
}

}  // namespace
