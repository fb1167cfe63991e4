// Root running the tool on names in a directory that another user can
// write. The other user, the attacker, is a process running as the
// unprivileged account (fire-tests, tests/test_account.h); it may change its names at any moment,
// but must never get a file of root's written, replaced, or made its own.
// Where the tool waits to connect to a socket whose queue is full (a gate
// the test opens), the attacker changes its names while the tool waits
// there, so each step happens in a known order.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_account.h"
#include "tool_runner.h"

namespace {

using render_test::ReadText;
using render_test::ScratchDir;
using render_test::ToolResult;
using render_test::WriteText;


// Under qemu-user a forked child of the tests never runs on, and /proc shows
// the emulator's system calls rather than the tool's.
constexpr const char* kEmulated = "the attacker is a forked process, which qemu-user does not run";

struct stat StatOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(lstat(path.c_str(), &s), 0) << path << ": " << std::strerror(errno);
  return s;
}

// Fails the attacker's process with the step that went wrong.
void Must(bool done, const char* step) {
  if (done) return;
  std::fprintf(stderr, "attacker: %s: %s\n", step, std::strerror(errno));
  _exit(1);
}

// A listening Unix socket, root's, whose queue is full: a connection to it
// waits in connect() until Open() lets it through. Written in place like
// any socket, so the tool waits there before its later outputs are opened.
class SocketGate {
 public:
  explicit SocketGate(const std::string& path) : path_(path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const auto* any = reinterpret_cast<const sockaddr*>(&address);
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(bind(listener_, any, sizeof address), 0) << std::strerror(errno);
    EXPECT_EQ(listen(listener_, 0), 0);
    // One connection waiting fills a queue of length 0.
    filler_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(connect(filler_, any, sizeof address), 0) << std::strerror(errno);
  }
  ~SocketGate() {
    for (const int fd : {filler_, listener_}) close(fd);
  }
  SocketGate(const SocketGate&) = delete;
  SocketGate& operator=(const SocketGate&) = delete;

  // Lets the waiting connection in and takes what comes over it until the
  // writer closes it.
  void Open() {
    close(accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));  // the filler's
    pollfd ready{listener_, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 60000), 1) << "the tool never connected";
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);
    char buffer[4096];
    for (pollfd data{connection, POLLIN, 0}; poll(&data, 1, 60000) == 1 && read(connection, buffer, sizeof buffer) > 0;) {
    }
    close(connection);
  }

 private:
  std::string path_;
  int listener_ = -1;
  int filler_ = -1;
};

// True while `pid` waits in connect(): the tool at the gate. /proc/PID/syscall
// holds the call's number while it sleeps in one.
bool WaitsToConnect(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return file >> number && number == SYS_connect;
}

// A scratch directory (root's) holding `shared`, a directory that the
// attacker owns and writes, and `private`, root's own (0700), with root's
// `secret` (0600) in it.
class SharedDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: these are root's files against another user";
    if (render_test::ToolIsEmulated()) GTEST_SKIP() << kEmulated;
    if (const std::string missing = test_account::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    const passwd* account = getpwnam(test_account::Name().c_str());
    uid_ = account->pw_uid;
    gid_ = account->pw_gid;
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Shared().c_str(), 0755), 0);
    ASSERT_EQ(chown(Shared().c_str(), uid_, gid_), 0);
    ASSERT_EQ(mkdir(Private().c_str(), 0700), 0);
    WriteText(Secret(), "root's secret");
    ASSERT_EQ(chmod(Secret().c_str(), 0600), 0);
  }

  std::string Shared() const { return dir_ / "shared"; }
  std::string Shared(const std::string& name) const { return Shared() + "/" + name; }
  std::string Private() const { return dir_ / "private"; }
  std::string Secret() const { return Private() + "/secret"; }

  // Runs `steps` as the attacker, in a child process, and waits for it.
  void AsAttacker(const std::function<void()>& steps) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Must(setgroups(0, nullptr) == 0 && setgid(gid_) == 0 && setuid(uid_) == 0, "become the attacker");
      umask(0);
      steps();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the attacker's steps failed";
  }

  // Starts the tool and waits until it waits at a gate.
  pid_t StartWaitingTool(const std::vector<std::string>& args, int err) {
    render_test::ChildSetup setup;
    setup.err = err;
    const pid_t pid = render_test::StartTool(args, setup);
    EXPECT_TRUE(render_test::WaitUntil([&] { return WaitsToConnect(pid); }, std::chrono::seconds(20)))
        << "the tool never waited at the gate";
    return pid;
  }

  // Root's secret is as it was: its bytes, owner and mode, and nothing else
  // appeared beside it.
  void ExpectSecretUntouched() {
    EXPECT_EQ(ReadText(Secret()), "root's secret");
    const struct stat secret = StatOf(Secret());
    EXPECT_EQ(secret.st_uid, 0u);
    EXPECT_EQ(secret.st_mode & 07777, 0600u);
    EXPECT_EQ(render_test::EntriesOf(Private()), std::vector<std::string>{"secret"});
  }

  ScratchDir dir_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// The target's directory is swapped for a link to root's directory while
// the tool waits at an earlier output's gate: the replacement still goes to
// the directory that was looked at, and is the attacker's own file there.
TEST_F(SharedDirectory, DirectorySwappedWhileWaitingIsNotFollowed) {
  AsAttacker([&] {
    Must(mkdir(Shared("sub").c_str(), 0755) == 0, "make sub");
    WriteText(Shared("sub/secret"), "attacker's");
    Must(chmod(Shared("sub/secret").c_str(), 0666) == 0, "chmod sub/secret");
  });
  SocketGate gate(Shared("a.png"));
  const ScratchDir errors;
  const int err = open((errors / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const pid_t pid =
      StartWaitingTool({"--size", "17x9", "--png", Shared("a.png"), "--gif", Shared("sub/secret")}, err);
  close(err);
  AsAttacker([&] {
    Must(rename(Shared("sub").c_str(), Shared("sub.away").c_str()) == 0, "move sub away");
    Must(symlink(Private().c_str(), Shared("sub").c_str()) == 0, "link sub to root's directory");
  });
  gate.Open();
  const int status = render_test::WaitForChild(pid, std::chrono::seconds(60));
  ASSERT_TRUE(WIFEXITED(status)) << "killed or still running";
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(errors / "err");
  ExpectSecretUntouched();
  // The attacker's own file was replaced, and is still the attacker's.
  EXPECT_TRUE(ReadText(Shared("sub.away/secret")).starts_with("GIF89a"));
  const struct stat replaced = StatOf(Shared("sub.away/secret"));
  EXPECT_EQ(replaced.st_uid, uid_);
  EXPECT_EQ(replaced.st_mode & 07777, 0666u);
}

// A FIFO, written in place, becomes a link to root's file while the tool
// waits at an earlier output's gate: it is refused, and root's file keeps
// its bytes.
TEST_F(SharedDirectory, FifoSwappedForALinkIsRefused) {
  AsAttacker([&] { Must(mkfifo(Shared("b.raw").c_str(), 0666) == 0, "make b.raw a FIFO"); });
  const int reader = open(Shared("b.raw").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  SocketGate gate(Shared("a.png"));
  const ScratchDir errors;
  const int err = open((errors / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const pid_t pid =
      StartWaitingTool({"--size", "64x48", "--png", Shared("a.png"), "--raw-field", Shared("b.raw")}, err);
  close(err);
  AsAttacker([&] {
    Must(unlink(Shared("b.raw").c_str()) == 0, "remove the FIFO");
    Must(symlink(Secret().c_str(), Shared("b.raw").c_str()) == 0, "link b.raw to root's file");
  });
  gate.Open();
  const int status = render_test::WaitForChild(pid, std::chrono::seconds(60));
  close(reader);
  ASSERT_TRUE(WIFEXITED(status)) << "killed or still running";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadText(errors / "err"), "fire-render: cannot write " + Shared("b.raw") +
                                          ": it was changed by another process after fire-render looked at it\n");
  ExpectSecretUntouched();
}

// The attacker moves a file of root's (left in the attacker's directory)
// onto the target while the tool waits at a later output's gate: the file
// at the name is no longer the one looked at, so nothing replaces it, and
// root's file is not given the attacker's owner and mode.
TEST_F(SharedDirectory, RootsFileMovedOntoTheTargetIsNotReplaced) {
  WriteText(Shared("roots.png"), "root's");
  ASSERT_EQ(chmod(Shared("roots.png").c_str(), 0600), 0);
  AsAttacker([&] {
    WriteText(Shared("a.png"), "attacker's");
    Must(chmod(Shared("a.png").c_str(), 0666) == 0, "chmod a.png");
  });
  SocketGate gate(Shared("b.gif"));
  const ScratchDir errors;
  const int err = open((errors / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const pid_t pid = StartWaitingTool({"--size", "17x9", "--png", Shared("a.png"), "--gif", Shared("b.gif")}, err);
  close(err);
  AsAttacker([&] {
    Must(rename(Shared("roots.png").c_str(), Shared("a.png").c_str()) == 0, "move root's file onto a.png");
  });
  gate.Open();
  const int status = render_test::WaitForChild(pid, std::chrono::seconds(60));
  ASSERT_TRUE(WIFEXITED(status)) << "killed or still running";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadText(errors / "err"), "fire-render: cannot write " + Shared("a.png") +
                                          ": it was changed by another process after fire-render looked at it\n");
  EXPECT_EQ(ReadText(Shared("a.png")), "root's");
  const struct stat kept = StatOf(Shared("a.png"));
  EXPECT_EQ(kept.st_uid, 0u);
  EXPECT_EQ(kept.st_mode & 07777, 0600u);
}

// Runs the attacker's `exchange` over and over in a process of its own
// until the object dies.
class Exchanger {
 public:
  Exchanger(uid_t uid, gid_t gid, const std::function<void()>& exchange) : pid_(fork()) {
    EXPECT_GE(pid_, 0);
    if (pid_ == 0) {
      Must(setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0, "become the attacker");
      for (;;) exchange();
    }
  }
  ~Exchanger() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Exchanger(const Exchanger&) = delete;
  Exchanger& operator=(const Exchanger&) = delete;

 private:
  pid_t pid_;
};

// The output's name is a link of root's that the attacker keeps exchanging,
// as fast as it can, with another link of root's: one to the attacker's
// own file (0666), one to root's secret. Whichever the tool finds, the file
// it replaces is the one whose owner and mode it gives: root's secret may
// be replaced (root followed its own link), but never becomes the
// attacker's or 0666.
TEST_F(SharedDirectory, LinksExchangedDuringTheRunNeverGiveRootsFileAway) {
  AsAttacker([&] {
    WriteText(Shared("own"), "attacker's");
    Must(chmod(Shared("own").c_str(), 0666) == 0, "chmod own");
  });
  ASSERT_EQ(symlink("own", Shared("out.png").c_str()), 0);
  ASSERT_EQ(symlink(Secret().c_str(), Shared("spare").c_str()), 0);
  const int shared = open(Shared().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  {
    const Exchanger exchanger(uid_, gid_, [&] { renameat2(shared, "out.png", shared, "spare", RENAME_EXCHANGE); });
    for (int run = 0; run < 60 && !HasFailure(); ++run) {
      const ToolResult result = render_test::RunTool({"--size", "3x5", "--png", Shared("out.png")});
      EXPECT_EQ(result.status, 0) << result.err;
      const struct stat secret = StatOf(Secret());
      EXPECT_EQ(secret.st_uid, 0u) << "run " << run;
      EXPECT_EQ(secret.st_mode & 07777, 0600u) << "run " << run;
      const struct stat own = StatOf(Shared("own"));
      EXPECT_EQ(own.st_uid, uid_) << "run " << run;
      EXPECT_EQ(own.st_mode & 07777, 0666u) << "run " << run;
    }
  }
  close(shared);
  EXPECT_EQ(render_test::EntriesOf(Private()), std::vector<std::string>{"secret"});
}

// The attacker's own links, exchanged as fast as it can with a real file or
// directory: `real` with a link to root's secret, to root's directory, or
// to a directory inside it with ".." after it. Each run either writes in
// the attacker's directory, refuses the link, or finds the target changed
// at the commit; root's files never change and nothing appears among them.
struct ExchangeCase {
  const char* name;
  const char* output;  // under the shared directory
  const char* spare;   // where the attacker's other link leads, under root's private directory
};

void PrintTo(const ExchangeCase& c, std::ostream* out) { *out << c.name; }

class AttackersLinksExchanged : public SharedDirectory, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(AttackersLinksExchanged, NeverLeadRootOutOfTheirDirectory) {
  const ExchangeCase& c = GetParam();
  const std::string spare = c.spare;
  std::vector<std::string> roots{"secret"};
  if (spare == "secret") {
    AsAttacker([&] { WriteText(Shared("real"), "attacker's"); });
  } else {
    if (spare == "sub") {
      ASSERT_EQ(mkdir((Private() + "/sub").c_str(), 0700), 0);
      roots.push_back("sub");
    }
    AsAttacker([&] { Must(mkdir(Shared("real").c_str(), 0777) == 0, "make real"); });
  }
  const std::string to = spare.empty() ? Private() : Private() + "/" + spare;
  AsAttacker([&] { Must(symlink(to.c_str(), Shared("spare").c_str()) == 0, "link spare"); });
  const int shared = open(Shared().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  {
    const Exchanger exchanger(uid_, gid_, [&] { renameat2(shared, "real", shared, "spare", RENAME_EXCHANGE); });
    for (int run = 0; run < 100 && !HasFailure(); ++run) {
      const ToolResult result = render_test::RunTool({"--size", "3x5", "--png", Shared(c.output)});
      ASSERT_TRUE(result.exited);
      if (result.status != 0) {
        EXPECT_EQ(result.status, 1);
        // The link refused, or found changed at the commit.
        EXPECT_TRUE(result.err.ends_with(" is a link owned by another user in a directory they can write\n") ||
                    result.err.ends_with(": it was changed by another process after fire-render looked at it\n"))
            << "run " << run << ": " << result.err;
      }
      EXPECT_EQ(ReadText(Secret()), "root's secret") << "run " << run;
      EXPECT_EQ(StatOf(Secret()).st_mode & 07777, 0600u) << "run " << run;
      EXPECT_EQ(render_test::EntriesOf(Private()), roots) << "run " << run;
      if (spare == "sub") {
        EXPECT_EQ(render_test::EntriesOf(Private() + "/sub"), std::vector<std::string>{}) << "run " << run;
      }
    }
  }
  close(shared);
}

INSTANTIATE_TEST_SUITE_P(Attacks, AttackersLinksExchanged,
                         ::testing::Values(ExchangeCase{"LinkToRootsFile", "real", "secret"},
                                           ExchangeCase{"LinkToRootsDirectory", "real/new.png", ""},
                                           ExchangeCase{"LinkThenUpIntoRootsDirectory", "real/../new.png", "sub"}),
                         [](const ::testing::TestParamInfo<ExchangeCase>& p) { return std::string(p.param.name); });

// In a sticky directory that everyone may write (like /tmp), a FIFO or
// regular file is used only if it is the running user's or the directory
// owner's, as the kernel's protected_fifos and protected_regular rules have
// it; a link only if it is the running user's or root's, since others may
// write the directory (the owner's own link included).
struct StickyCase {
  const char* name;
  bool directoryOfAttacker;  // else root's
  bool entryOfAttacker;      // else root's
  char entry;                // 'l' a link to `private/target`, 'f' a FIFO, 'r' a regular file
  const char* refusal;       // the reason given, or null if it is written
  mode_t mode = 01777;       // the directory's
};

void PrintTo(const StickyCase& c, std::ostream* out) { *out << c.name; }

class StickyDirectory : public SharedDirectory, public ::testing::WithParamInterface<StickyCase> {};

constexpr const char* kLinkRefused = "@ is a link owned by another user in a directory they can write";
constexpr const char* kFileRefused = "not writing a file of another user in a sticky directory that others can write";

TEST_P(StickyDirectory, TrustsOnlyTheUsersAndTheOwnersEntries) {
  const StickyCase& c = GetParam();
  const std::string sticky = dir_ / "sticky";
  ASSERT_EQ(mkdir(sticky.c_str(), 0755), 0);
  ASSERT_EQ(chmod(sticky.c_str(), c.mode), 0);
  // A directory only its group may write is the attacker's group's.
  if ((c.mode & S_IWOTH) == 0) {
    ASSERT_EQ(chown(sticky.c_str(), static_cast<uid_t>(-1), gid_), 0);
  }
  if (c.directoryOfAttacker) {
    ASSERT_EQ(chown(sticky.c_str(), uid_, gid_), 0);
  }
  const std::string target = Private() + "/target";
  WriteText(target, "old");
  const std::string entry = sticky + "/out";
  const auto make = [&] {
    if (c.entry == 'l') Must(symlink(target.c_str(), entry.c_str()) == 0, "make the link");
    if (c.entry == 'f') Must(mkfifo(entry.c_str(), 0666) == 0, "make the FIFO");
    if (c.entry == 'r') WriteText(entry, "old");
  };
  if (c.entryOfAttacker) {
    AsAttacker(make);
  } else {
    make();
  }
  // A FIFO that is written to needs a reader, there before the tool.
  const int reader = c.entry == 'f' ? open(entry.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  const ToolResult result = render_test::RunTool({"--size", "3x5", "--raw-field", entry});
  if (reader >= 0) close(reader);
  const std::string written = c.entry == 'l' ? target : entry;
  if (c.refusal != nullptr) {
    EXPECT_EQ(result.status, 1);
    std::string refusal = c.refusal;
    if (refusal.starts_with('@')) refusal.replace(0, 1, entry);
    EXPECT_EQ(result.err, "fire-render: cannot write " + entry + ": " + refusal + "\n");
    if (c.entry != 'f') {
      EXPECT_EQ(ReadText(written), "old");
    }
  } else {
    EXPECT_EQ(result.status, 0) << result.err;
    if (c.entry != 'f') {
      EXPECT_EQ(ReadText(written).size(), 3u * 5u * 4u);
    }
  }
  if (c.entry == 'l') {
    EXPECT_EQ(render_test::EntriesOf(Private()), (std::vector<std::string>{"secret", "target"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, StickyDirectory,
    ::testing::Values(StickyCase{"AnothersLinkInRootsDirectory", false, true, 'l', kLinkRefused},
                      StickyCase{"AnothersFifoInRootsDirectory", false, true, 'f', kFileRefused},
                      StickyCase{"AnothersFileInRootsDirectory", false, true, 'r', kFileRefused},
                      StickyCase{"OwnLinkInRootsDirectory", false, false, 'l', nullptr},
                      StickyCase{"OwnFileInRootsDirectory", false, false, 'r', nullptr},
                      StickyCase{"OwnersLinkInTheOwnersDirectory", true, true, 'l', kLinkRefused},
                      StickyCase{"RootsLinkInAnothersDirectory", true, false, 'l', nullptr},
                      StickyCase{"OwnersFifoInTheOwnersDirectory", true, true, 'f', nullptr},
                      StickyCase{"OwnersFileInTheOwnersDirectory", true, true, 'r', nullptr},
                      // The rule's other sides: not sticky, or sticky but not everyone's.
                      StickyCase{"AnothersFifoInRootsDirectoryNotSticky", false, true, 'f', nullptr, 0777},
                      StickyCase{"AnothersFileInRootsDirectoryNotSticky", false, true, 'r', nullptr, 0777},
                      StickyCase{"AnothersFifoInRootsStickyGroupDirectory", false, true, 'f', nullptr, 01775},
                      StickyCase{"AnothersFileInRootsStickyGroupDirectory", false, true, 'r', nullptr, 01775},
                      StickyCase{"AnothersLinkInRootsDirectoryNotSticky", false, true, 'l', kLinkRefused, 0777}),
    [](const ::testing::TestParamInfo<StickyCase>& p) { return std::string(p.param.name); });

}  // namespace
