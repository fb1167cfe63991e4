// The tool on a terminal, a fake one made with posix_openpt: binary output
// to it is refused, and the progress line appears only there, unless
// --quiet. A redirected standard error gets no progress line at all.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using namespace std::chrono_literals;
using render_test::ChildSetup;
using render_test::ScratchDir;

// A pseudo-terminal pair: the tool gets the terminal end, the test reads
// what appears on it from the other.
class FakeTerminal {
 public:
  FakeTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    const char* name = ptsname(master_);
    if (name != nullptr) terminal_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~FakeTerminal() {
    if (terminal_ >= 0) close(terminal_);
    if (master_ >= 0) close(master_);
  }
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  bool Ready() const { return terminal_ >= 0; }
  int Terminal() const { return terminal_; }

  // What has appeared so far, waiting up to `wait` for the first bytes.
  std::string Shown(std::chrono::milliseconds wait = 0ms) {
    pollfd readable{master_, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(wait.count())) > 0) {
      char buffer[4096];
      for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<std::size_t>(n));
    }
    return text_;
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
  std::string text_;
};

const std::vector<std::string> kLongRender = {"--size", "1920x1080", "--frames", "1000000"};

std::vector<std::string> LongRenderTo(const ScratchDir& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = kLongRender;
  args.insert(args.end(), {"--png", dir / "o.png"});
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Ends a long render that has run for at least `cpu` of processor time (so
// for at least as long on the clock): long past the progress line's first
// second.
void StopAfter(pid_t pid, std::chrono::milliseconds cpu) {
  EXPECT_TRUE(render_test::WaitUntil([&] { return render_test::ProcessorTime(pid) >= cpu; }));
  kill(pid, SIGTERM);
  EXPECT_NE(render_test::WaitForChild(pid, 60s), -1) << "did not end";
}

// The tool with its standard output or error on the fake terminal.
class OnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!terminal_.Ready()) GTEST_SKIP() << "no pseudo-terminal";
  }
  ChildSetup Streams(bool outputOnTerminal) const {
    ChildSetup setup;
    (outputOnTerminal ? setup.out : setup.err) = terminal_.Terminal();
    setup.directory = dir_.Path();
    return setup;
  }

  FakeTerminal terminal_;
  const ScratchDir dir_;
};

TEST_F(OnTerminal, BinaryOutputToATerminalIsRefused) {
  for (const char* option : {"--png", "--gif", "--raw-field", "--raw-pixels"}) {
    const auto result = render_test::RunTool({"--size", "17x9", option, "-"}, Streams(true));
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 2) << option;
    EXPECT_EQ(result.err,
              "fire-render: refusing to write binary output to a terminal (redirect standard output, or name a "
              "file)\n");
  }
  EXPECT_EQ(terminal_.Shown(), "");
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{});
}

TEST_F(OnTerminal, ProgressLineIsShown) {
  const pid_t pid = render_test::StartTool(LongRenderTo(dir_), Streams(false));
  const bool shown =
      render_test::WaitUntil([&] { return terminal_.Shown(10ms).find("/1000000") != std::string::npos; });
  kill(pid, SIGTERM);
  EXPECT_NE(render_test::WaitForChild(pid, 60s), -1) << "did not end";
  EXPECT_TRUE(shown) << terminal_.Shown();
  EXPECT_TRUE(terminal_.Shown().starts_with("\rfire-render: frame ")) << terminal_.Shown();
}

TEST_F(OnTerminal, QuietShowsNoProgressLine) {
  StopAfter(render_test::StartTool(LongRenderTo(dir_, {"--quiet"}), Streams(false)), 1500ms);
  EXPECT_EQ(terminal_.Shown(), "");
}

TEST(Terminal, RedirectedStandardErrorGetsNoProgressLine) {
  const ScratchDir dir;
  const ScratchDir logs;
  const int log = open((logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(log, 0);
  ChildSetup setup;
  setup.err = log;
  StopAfter(render_test::StartTool(LongRenderTo(dir), setup), 1500ms);
  close(log);
  EXPECT_EQ(render_test::ReadText(logs / "err"), "");
}

}  // namespace
