// Where the outputs go: devices, FIFOs, sockets and standard output are
// written in place; links are followed and their final target replaced
// atomically, keeping its mode; one file under two names is refused; a
// failure anywhere leaves every regular file as it was; any name the file
// system takes works. Every special file and link lives in a scratch
// directory: the machine's own /dev is never a target.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tool_runner.h"

namespace {

using render_test::ChildSetup;
using render_test::ReadText;
using render_test::RunTool;
using render_test::ScratchDir;
using render_test::ToolResult;
using render_test::WriteText;

const std::vector<std::string> kSmallRender = {"--size", "17x9", "--frames", "3", "--seed", "5"};

std::vector<std::string> With(std::vector<std::string> args) {
  std::vector<std::string> all = kSmallRender;
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// The bytes of one small output written to a plain new file.
std::string Expected(const std::string& option) {
  const ScratchDir dir;
  const ToolResult result = RunTool(With({option, dir / "out"}));
  EXPECT_EQ(result.status, 0) << result.err;
  return ReadText(dir / "out");
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // EAGAIN: nothing more in a non-blocking FIFO
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

struct stat StatOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(lstat(path.c_str(), &s), 0) << path;
  return s;
}

// The tool runs in the scratch directory, so relative names are its own.
class OutputTargets : public ::testing::Test {
 protected:
  ToolResult Run(const std::vector<std::string>& args, ChildSetup setup = {}) {
    setup.directory = dir_.Path();
    return RunTool(args, setup);
  }
  // A character device like the machine's, made here; false if not allowed.
  bool MakeDevice(const std::string& name, unsigned minor) {
    return mknod((dir_ / name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
  }

  ScratchDir dir_;
};

TEST_F(OutputTargets, NullDeviceTakesTheBytesAndStaysADevice) {
  if (!MakeDevice("null", 3)) GTEST_SKIP() << "mknod not permitted: " << std::strerror(errno);
  const ToolResult result = Run(With({"--png", "null", "--raw-field", "f.raw"}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const struct stat null = StatOf(dir_ / "null");
  EXPECT_TRUE(S_ISCHR(null.st_mode));
  EXPECT_EQ(null.st_rdev, makedev(1, 3));
  EXPECT_EQ(ReadText(dir_ / "f.raw"), Expected("--raw-field"));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"f.raw", "null"}));
}

// A full device as one output fails the run with the system's reason, and
// the regular outputs, new or existing, stay as they were.
class FullDevice : public OutputTargets, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullDevice, FailsWithTheReasonAndChangesNoRegularFile) {
  if (!MakeDevice("full", 7)) GTEST_SKIP() << "mknod not permitted: " << std::strerror(errno);
  WriteText(dir_ / "kept.raw", "keep");
  const ToolResult result = Run({"--size", "494x368", "--raw-field", "kept.raw", GetParam(), "full", "--png",
                                 "new.png"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "fire-render: cannot write full: No space left on device\n");
  EXPECT_EQ(ReadText(dir_ / "kept.raw"), "keep");
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"full", "kept.raw"}));
  EXPECT_TRUE(S_ISCHR(StatOf(dir_ / "full").st_mode));
}

INSTANTIATE_TEST_SUITE_P(Outputs, FullDevice, ::testing::Values("--gif", "--raw-pixels"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param + 2) == "gif" ? "Gif" : "RawPixels";
                         });

TEST_F(OutputTargets, FifoReaderGetsTheBytes) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // The reader is there before the tool starts, so its open() does not
  // wait; the few bytes fit in the FIFO's buffer until they are read.
  const int reader = open((dir_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const ToolResult result = Run(With({"--raw-field", "fifo"}));
  const std::string received = ReadAll(reader);
  close(reader);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(received, Expected("--raw-field"));
  EXPECT_TRUE(S_ISFIFO(StatOf(dir_ / "fifo").st_mode));
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"fifo"});
}

// A FIFO that no one reads is refused at once, not waited on, and the run
// leaves nothing: the other output is not created.
TEST_F(OutputTargets, FifoWithoutAReaderFailsAtOnce) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  ChildSetup setup;
  setup.directory = dir_.Path();
  const ToolResult result = RunTool(With({"--png", "new.png", "--raw-field", "fifo"}), setup, std::chrono::seconds(20));
  ASSERT_TRUE(result.exited) << "still waiting for a reader";
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "fire-render: cannot write fifo: the FIFO has no reader\n");
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"fifo"});
}

TEST_F(OutputTargets, UnixSocketListenerGetsTheBytes) {
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = dir_ / "sock";
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  std::string received;
  std::thread server([&] {
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    received = ReadAll(connection);
    close(connection);
  });
  const ToolResult result = Run(With({"--raw-pixels", "sock"}));
  shutdown(listener, SHUT_RDWR);  // wakes accept() if the tool never connected
  server.join();
  close(listener);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(received, Expected("--raw-pixels"));
  EXPECT_TRUE(S_ISSOCK(StatOf(path).st_mode));
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"sock"});
}

// Standard output as "-", or through a link like /dev/stdout (made here,
// pointing at the tool's own descriptor 1), into a pipe or a socket.
struct StandardOutputCase {
  const char* name;
  bool socket;
  const char* output;
};

void PrintTo(const StandardOutputCase& c, std::ostream* out) { *out << c.name; }

class StandardOutput : public OutputTargets, public ::testing::WithParamInterface<StandardOutputCase> {};

TEST_P(StandardOutput, GetsTheBytes) {
  std::filesystem::create_symlink("/proc/self/fd/1", dir_ / "stdout");
  int ends[2];
  ASSERT_EQ(GetParam().socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) : pipe2(ends, O_CLOEXEC), 0);
  ChildSetup setup;
  setup.out = ends[1];
  const ToolResult result = Run(With({"--raw-field", GetParam().output, "--png", "o.png"}), setup);
  close(ends[1]);
  const std::string received = ReadAll(ends[0]);  // small: it fits in the buffer
  close(ends[0]);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(received, Expected("--raw-field"));
  EXPECT_EQ(ReadText(dir_ / "o.png"), Expected("--png"));
  EXPECT_EQ(std::filesystem::read_symlink(dir_ / "stdout"), "/proc/self/fd/1");
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"o.png", "stdout"}));
}

INSTANTIATE_TEST_SUITE_P(Streams, StandardOutput,
                         ::testing::Values(StandardOutputCase{"DashToPipe", false, "-"},
                                           StandardOutputCase{"DashToSocket", true, "-"},
                                           StandardOutputCase{"LinkToPipe", false, "stdout"},
                                           StandardOutputCase{"LinkToSocket", true, "stdout"}),
                         [](const ::testing::TestParamInfo<StandardOutputCase>& p) {
                           return std::string(p.param.name);
                         });

// A name that leads to one of the tool's own descriptors is written through
// that descriptor, in place, as "-" is, whatever it refers to: a log opened
// for appending keeps its earlier lines, and a deleted file is written, not
// a new file named after it.
struct OwnDescriptorCase {
  const char* name;
  const char* output;  // "@" stands for the scratch directory
  int descriptor;      // which of the tool's descriptors the log is
};

void PrintTo(const OwnDescriptorCase& c, std::ostream* out) { *out << c.name; }

class OwnDescriptor : public OutputTargets, public ::testing::WithParamInterface<OwnDescriptorCase> {};

TEST_P(OwnDescriptor, IsWrittenThroughIt) {
  std::filesystem::create_symlink("/proc/self/fd/1", dir_ / "stdout");
  std::filesystem::create_symlink("/proc/self/fd", dir_ / "fd");
  WriteText(dir_ / "log", "earlier line\n");
  const ino_t log = StatOf(dir_ / "log").st_ino;
  const int appending = open((dir_ / "log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(appending, 0);
  ChildSetup setup;
  (GetParam().descriptor == 1 ? setup.out : setup.err) = appending;
  std::string output = GetParam().output;
  if (output.starts_with('@')) output.replace(0, 1, dir_.Path());
  const ToolResult result = Run(With({"--raw-field", output, "--png", "o.png"}), setup);
  close(appending);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadText(dir_ / "log"), "earlier line\n" + Expected("--raw-field"));
  EXPECT_EQ(StatOf(dir_ / "log").st_ino, log);
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"fd", "log", "o.png", "stdout"}));
}

INSTANTIATE_TEST_SUITE_P(Names, OwnDescriptor,
                         ::testing::Values(OwnDescriptorCase{"LinkToProcSelfFd1", "stdout", 1},
                                           OwnDescriptorCase{"AbsoluteLinkToProcSelfFd1", "@/stdout", 1},
                                           OwnDescriptorCase{"ProcSelfFd1", "/proc/self/fd/1", 1},
                                           OwnDescriptorCase{"ThroughALinkedFdDirectory", "fd/1", 1},
                                           OwnDescriptorCase{"ProcSelfFd2", "/proc/self/fd/2", 2},
                                           OwnDescriptorCase{"ThreadSelfFd1", "/proc/thread-self/fd/1", 1},
                                           OwnDescriptorCase{"DoubledSlashes", "/proc//self///fd//1", 1},
                                           OwnDescriptorCase{"DotComponents", "/proc/./self/./fd/./2", 2},
                                           OwnDescriptorCase{"UpAndBackAgain", "/proc/self/../self/fd/../fd/1", 1},
                                           OwnDescriptorCase{"LinkedFdDirectoryDoubledSlash", "fd//2", 2}),
                         [](const ::testing::TestParamInfo<OwnDescriptorCase>& p) { return std::string(p.param.name); });

TEST_F(OutputTargets, DeletedStandardOutputIsWrittenNotNamed) {
  std::filesystem::create_symlink("/proc/self/fd/1", dir_ / "stdout");
  const int gone = open((dir_ / "gone").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(gone, 0);
  ASSERT_EQ(unlink((dir_ / "gone").c_str()), 0);
  ChildSetup setup;
  setup.out = gone;
  const ToolResult result = Run(With({"--raw-field", "stdout"}), setup);
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(lseek(gone, 0, SEEK_SET), 0);
  EXPECT_EQ(ReadAll(gone), Expected("--raw-field"));
  close(gone);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"stdout"});
}

// A closed pipe is a failed write like any other: a message, exit status 1,
// no file; not a silent death by SIGPIPE, even when standard error is a
// closed pipe too.
TEST_F(OutputTargets, ClosedPipeIsAFailedWrite) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  close(out[0]);
  ChildSetup setup;
  setup.out = out[1];
  const ToolResult result = Run({"--raw-pixels", "-", "--png", "o.png"}, setup);
  ASSERT_TRUE(result.exited) << "killed by a signal";
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "fire-render: cannot write standard output: Broken pipe\n");

  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  close(err[0]);
  setup.err = err[1];
  const ToolResult silenced = Run({"--raw-pixels", "-", "--png", "o.png"}, setup);
  close(out[1]);
  close(err[1]);
  ASSERT_TRUE(silenced.exited) << "killed by a signal";
  EXPECT_EQ(silenced.status, 1);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{});
}

// Links stay links; the file at the end of the chain is replaced, or
// created, in its own directory, and nothing else appears anywhere.
TEST_F(OutputTargets, FollowsLinkChainsToTheFinalTarget) {
  std::filesystem::create_directory(dir_ / "sub");
  WriteText(dir_ / "sub/old.png", "old");
  std::filesystem::create_symlink("sub/old.png", dir_ / "inner");
  std::filesystem::create_symlink("inner", dir_ / "outer");
  std::filesystem::create_symlink(dir_ / "sub/new.raw", dir_ / "dangling");
  const ToolResult result = Run(With({"--png", "outer", "--raw-field", "dangling"}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(std::filesystem::read_symlink(dir_ / "outer"), "inner");
  EXPECT_EQ(std::filesystem::read_symlink(dir_ / "inner"), "sub/old.png");
  EXPECT_EQ(std::filesystem::read_symlink(dir_ / "dangling"), dir_ / "sub/new.raw");
  EXPECT_EQ(ReadText(dir_ / "sub/old.png"), Expected("--png"));
  EXPECT_EQ(ReadText(dir_ / "sub/new.raw"), Expected("--raw-field"));
  EXPECT_TRUE(S_ISREG(StatOf(dir_ / "sub/old.png").st_mode));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"dangling", "inner", "outer", "sub"}));
  std::vector<std::string> inSub;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "sub")) inSub.push_back(entry.path().filename());
  std::sort(inSub.begin(), inSub.end());
  EXPECT_EQ(inSub, (std::vector<std::string>{"new.raw", "old.png"}));
}

// As many links one after another as the kernel follows (40), and no more:
// the 41st is the kernel's error, and nothing is written.
TEST_F(OutputTargets, FollowsAsManyLinksAsTheKernelAndNoMore) {
  for (const auto& [links, followed] : {std::pair{40, true}, std::pair{41, false}}) {
    const std::string prefix = "chain" + std::to_string(links) + "-";
    for (int i = 1; i <= links; ++i) {
      const std::string to = i == links ? prefix + "end.raw" : prefix + std::to_string(i + 1);
      std::filesystem::create_symlink(to, dir_ / (prefix + std::to_string(i)));
    }
    const ToolResult result = Run(With({"--raw-field", prefix + "1"}));
    if (followed) {
      EXPECT_EQ(result.status, 0) << links << ": " << result.err;
      EXPECT_EQ(ReadText(dir_ / (prefix + "end.raw")), Expected("--raw-field")) << links;
    } else {
      EXPECT_EQ(result.status, 1) << links;
      EXPECT_EQ(result.err, "fire-render: cannot write " + prefix + "1: Too many levels of symbolic links\n");
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_ / (prefix + "end.raw")))) << links;
    }
  }
}

// The replacement is a new inode with the old one's mode; a hard link to
// the old file keeps the old bytes, as with any atomic replace. A new file
// gets 0666 less the umask.
TEST_F(OutputTargets, ReplacedFileKeepsItsMode) {
  WriteText(dir_ / "a.png", "old");
  ASSERT_EQ(chmod((dir_ / "a.png").c_str(), 0604), 0);
  ASSERT_EQ(link((dir_ / "a.png").c_str(), (dir_ / "hard").c_str()), 0);
  const ino_t before = StatOf(dir_ / "a.png").st_ino;
  const ToolResult result = Run(With({"--png", "a.png", "--raw-field", "new.raw"}));
  ASSERT_EQ(result.status, 0) << result.err;
  const struct stat after = StatOf(dir_ / "a.png");
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_NE(after.st_ino, before);
  EXPECT_EQ(ReadText(dir_ / "a.png"), Expected("--png"));
  EXPECT_EQ(ReadText(dir_ / "hard"), "old");
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(StatOf(dir_ / "new.raw").st_mode & 07777, 0666u & ~mask);
}

// One file named twice, however it is spelt, is refused before anything
// is rendered or opened, whether it exists or is still to be made.
struct Spellings {
  const char* name;
  const char* first;
  const char* second;  // "@" stands for the scratch directory
  bool exists;
};

void PrintTo(const Spellings& s, std::ostream* out) { *out << s.name; }

class SameFile : public OutputTargets, public ::testing::WithParamInterface<Spellings> {};

TEST_P(SameFile, IsRefusedBeforeRendering) {
  std::filesystem::create_directory(dir_ / "sub");
  std::filesystem::create_symlink("a", dir_ / "link");
  if (GetParam().exists) {
    WriteText(dir_ / "a", "keep");
    ASSERT_EQ(link((dir_ / "a").c_str(), (dir_ / "hard").c_str()), 0);
  }
  std::string second = GetParam().second;
  if (second.starts_with('@')) second.replace(0, 1, dir_.Path());
  const auto before = dir_.Entries();
  const ToolResult result = Run(With({"--png", GetParam().first, "--raw-field", second}));
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "fire-render: the file '" + second + "' is given for two outputs (also as '" +
                            GetParam().first + "')\n");
  EXPECT_EQ(dir_.Entries(), before);
  if (GetParam().exists) {
    EXPECT_EQ(ReadText(dir_ / "a"), "keep");
  }
}

INSTANTIATE_TEST_SUITE_P(Names, SameFile,
                         ::testing::Values(Spellings{"DotSlash", "a", "./a", true},
                                           Spellings{"Absolute", "a", "@/a", true},
                                           Spellings{"UpAndBack", "sub/../a", "a", true},
                                           Spellings{"Link", "link", "a", true},
                                           Spellings{"HardLink", "hard", "a", true},
                                           Spellings{"NewDotSlash", "a", "./a", false},
                                           Spellings{"NewAbsolute", "a", "@/a", false},
                                           Spellings{"NewUpAndBack", "sub/../a", "a", false},
                                           Spellings{"NewThroughLink", "link", "a", false}),
                         [](const ::testing::TestParamInfo<Spellings>& p) { return std::string(p.param.name); });

// One new file named through a bind mount of its directory: the same
// directory (device and inode) and name, so the same file, whatever the
// paths say. The mount lives in a private mount namespace of the tool's
// own, made by unshare.
TEST_F(OutputTargets, NewFileNamedThroughABindMountIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  std::filesystem::create_directory(dir_ / "orig");
  std::filesystem::create_directory(dir_ / "bind");
  const std::vector<std::string> bound = {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                          "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"", "sh",
                                          dir_ / "orig", dir_ / "bind"};
  // Where the kernel refuses the namespace or the mount (a chroot whose
  // root is no mount point, a container), the same wrapper around a tool
  // that does nothing fails: nothing to test here.
  std::vector<std::string> probe = bound;
  probe.insert(probe.end(), {"true"});
  if (const ToolResult refused = render_test::RunToolUnder(probe, {"--version"}); !refused.exited || refused.status != 0) {
    GTEST_SKIP() << "no private mount namespace with a bind mount here: " << refused.err;
  }
  const ToolResult result =
      render_test::RunToolUnder(bound, With({"--png", dir_ / "orig/n.x", "--raw-pixels", dir_ / "bind/n.x"}));
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "fire-render: the file '" + (dir_ / "bind/n.x") + "' is given for two outputs (also as '" +
                            (dir_ / "orig/n.x") + "')\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "orig"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "bind"));
}

// Any name the file system takes: the temporary file's name must not be
// longer than the target's.
struct LongName {
  std::size_t length;
  bool exists;
};

void PrintTo(const LongName& n, std::ostream* out) { *out << n.length << (n.exists ? " existing" : " new"); }

class LongNames : public OutputTargets, public ::testing::WithParamInterface<LongName> {};

TEST_P(LongNames, AreWritten) {
  const std::string name(GetParam().length, 'n');
  if (GetParam().exists) WriteText(dir_ / name, "old");
  const ToolResult result = Run(With({"--png", name}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadText(dir_ / name), Expected("--png"));
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNames,
                         ::testing::Values(LongName{240, false}, LongName{255, false}, LongName{255, true}),
                         [](const ::testing::TestParamInfo<LongName>& p) {
                           return std::to_string(p.param.length) + (p.param.exists ? "Existing" : "New");
                         });

}  // namespace
