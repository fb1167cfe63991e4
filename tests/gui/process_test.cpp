// The test support's child processes: they see the environment and the
// descriptors they are given, and they end with the test that started
// them, even when that test is killed and cannot stop them itself.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "support/poll.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;
using gui_test::Process;

TEST(Process, PassesTheEnvironmentAndTheDescriptors) {
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  // Well away from the number it gets in the child.
  const int writer = fcntl(pipe_ends[1], F_DUPFD_CLOEXEC, 20);
  ASSERT_GE(writer, 20);
  close(pipe_ends[1]);
  Process child = Process::Spawn({"sh", "-c", "printf '%s' \"$FIRE_PROCESS_TEST\" >&7"},
                                 {{"FIRE_PROCESS_TEST", "passed on"}}, {{writer, 7}});
  close(writer);
  char text[64] = {};
  const ssize_t got = read(pipe_ends[0], text, sizeof text - 1);
  close(pipe_ends[0]);
  EXPECT_EQ(std::string(text, got > 0 ? static_cast<std::size_t>(got) : 0), "passed on");
  const auto status = child.WaitForExit(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
}

TEST(Process, AProgramNotOnThePathDoesNotStart) {
  EXPECT_THROW(Process::Spawn({"fire-no-such-program"}), std::runtime_error);
}

// A stand-in for a test (a child of this one) starts a long-lived server
// and is then killed outright, as CTest kills a test that runs over its
// time. This test is the subreaper, so it gets the orphaned server and sees
// how it ended: by SIGTERM, at once, not after its own minute.
TEST(Process, AChildEndsWithTheTestThatStartedIt) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0) << std::strerror(errno);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    close(pipe_ends[0]);
    Process server = Process::Spawn({"sleep", "60"});
    const pid_t pid = server.Pid();
    if (write(pipe_ends[1], &pid, sizeof pid) != static_cast<ssize_t>(sizeof pid)) _exit(1);
    raise(SIGKILL);
    _exit(1);
  }
  close(pipe_ends[1]);
  pid_t server = -1;
  const ssize_t got = read(pipe_ends[0], &server, sizeof server);
  close(pipe_ends[0]);
  int raw = 0;
  ASSERT_EQ(waitpid(test, &raw, 0), test);
  EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof server)) << "the stand-in test started no server";

  bool ended = gui_test::WaitUntil([&] { return waitpid(server, &raw, WNOHANG) == server; }, 10s);
  if (!ended) {
    kill(server, SIGKILL);
    waitpid(server, &raw, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(ended) << "the server outlived the test that started it";
  EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << "raw status " << raw;
}

// What the frame-sleep tests rely on: a child that spins is seen on a
// processor most of the time, one that sleeps hardly at all.
TEST(Process, ProcessorShareTellsASpinningChildFromASleepingOne) {
  Process spinning = Process::Spawn({"sh", "-c", "while :; do :; done"});
  Process sleeping = Process::Spawn({"sleep", "30"});
  const auto spun = gui_test::ProcessorShare(spinning.Pid(), 1500ms);
  const auto slept = gui_test::ProcessorShare(sleeping.Pid(), 500ms);
  ASSERT_TRUE(spun.has_value());
  ASSERT_TRUE(slept.has_value());
  EXPECT_GT(*spun, 0.25);  // a full processor when it gets one; less on a busy machine
  EXPECT_LT(*slept, 0.05);
  spinning.Stop(SIGKILL, 0ms);
  sleeping.Stop(SIGKILL, 0ms);
  EXPECT_FALSE(gui_test::ProcessorTime(spinning.Pid()).has_value()) << "a reaped child still has a /proc entry";
}

}  // namespace
