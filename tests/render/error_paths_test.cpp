// Every way of calling the tool wrongly, and every output it cannot write:
// one clear line on standard error, exit status 2 for bad usage and 1 for a
// failed write, and nothing left behind, neither an output nor a temporary
// file, and an existing target untouched. This is the one table of what the
// command line refuses; render_options_test.cpp holds what it accepts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tool_runner.h"

namespace {

using render_test::RunTool;
using render_test::ScratchDir;

struct BadCall {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the scratch directory
  const char* message;            // what the one line must say
  int status = 2;                 // 2: bad usage; 1: an output cannot be written
};

const BadCall kBadCalls[] = {
    {"NoArguments", {}, "no arguments (try 'fire-render --help')"},
    {"UnknownVariant", {"--variant", "ice", "--png", "@/o.png"}, "unknown variant 'ice'"},
    {"EmptyVariant", {"--variant=", "--png", "@/o.png"}, "unknown variant ''"},
    {"UnknownOption", {"--colour", "red", "--png", "@/o.png"}, "unrecognized option '--colour'"},
    {"AmbiguousOption", {"--raw", "@/o.raw"}, "option '--raw' is ambiguous"},
    {"FlagWithValue", {"--quiet=yes", "--png", "@/o.png"}, "option '--quiet' doesn't take a value"},
    {"SingleDashOption", {"-s", "3x5", "--png", "@/o.png"}, "invalid option -- 's'"},
    // Inside a cluster of short options getopt is still at the argument
    // before; the message names the letter, not that argument.
    {"UnknownLetterInClusterAfterLongFlag", {"--quiet", "-zq", "--png", "@/o.png"}, "invalid option -- 'z'"},
    {"UnknownLetterInClusterAfterJoinedValue", {"--png=@/o.png", "-zq"}, "invalid option -- 'z'"},
    {"UnknownLetterEndingACluster", {"-qz", "--png", "@/o.png"}, "invalid option -- 'z'"},
    // An abbreviation is the option it abbreviates, also when given a value.
    {"HelpAbbreviatedWithValue", {"--h=1", "--png", "@/o.png"}, "option '--help' doesn't take a value"},
    {"QuietAbbreviatedWithValue", {"--qu=1", "--png", "@/o.png"}, "option '--quiet' doesn't take a value"},
    {"VersionAbbreviatedWithValue", {"--vers=1", "--png", "@/o.png"}, "option '--version' doesn't take a value"},
    {"AbbreviationMissingValue", {"--png", "@/o.png", "--si"}, "option '--size' requires a value"},
    // A newline in an argument is shown escaped, so the message is one line.
    {"NewlineInValue", {"--variant", "ice\nfire", "--png", "@/o.png"}, "unknown variant 'ice\\nfire'"},
    {"NewlineInOption", {"--col\nour", "--png", "@/o.png"}, "unrecognized option '--col\\nour'"},
    {"NewlineInStrayArgument", {"--png", "@/o.png", "a\nb"}, "unexpected argument 'a\\nb'"},
    {"NewlineInSize", {"--size", "494\n368", "--png", "@/o.png"}, "malformed size '494\\n368'"},
    {"NewlineInFileName", {"--png", "@/missing\n/o.png"}, "cannot write @/missing\\n/o.png: No such file", 1},
    {"NewlineInTwiceGivenFile", {"--png", "@/a\nb", "--gif", "@/./a\nb"}, "the file '@/./a\\nb' is given", 2},
    {"StrayArgument", {"@/o.png"}, "unexpected argument"},
    {"ArgumentAfterOptionsEnd", {"--png", "@/o.png", "--", "--frames", "3"}, "unexpected argument '--frames'"},
    {"MissingValue", {"--png", "@/o.png", "--size"}, "option '--size' requires a value"},
    {"SizeWithoutHeight", {"--size", "494", "--png", "@/o.png"}, "malformed size '494'"},
    {"SizeEmptyHeight", {"--size", "494x", "--png", "@/o.png"}, "malformed size"},
    {"SizeEmptyWidth", {"--size", "x368", "--png", "@/o.png"}, "malformed size"},
    {"SizeThreeParts", {"--size", "494x368x2", "--png", "@/o.png"}, "malformed size"},
    {"SizeNegative", {"--size", "-3x5", "--png", "@/o.png"}, "malformed size"},
    {"SizeCapitalX", {"--size", "494X368", "--png", "@/o.png"}, "malformed size"},
    {"SizeSpace", {"--size", "494x 368", "--png", "@/o.png"}, "malformed size"},
    {"SizeFraction", {"--size", "4.5x6", "--png", "@/o.png"}, "malformed size"},
    {"SizeNarrow", {"--size", "2x5", "--png", "@/o.png"}, "is too small"},
    {"SizeLow", {"--size", "3x4", "--png", "@/o.png"}, "is too small"},
    {"SizeZero", {"--size", "0x0", "--png", "@/o.png"}, "is too small"},
    // 2^25 pixels at most: 8192 x 4096 is accepted, one column more is not.
    {"SizeOnePastThePixelLimit", {"--size", "8193x4096", "--png", "@/o.png"}, "is too large"},
    {"SizeOverflowsInt32", {"--size", "4294967296x5", "--png", "@/o.png"}, "is too large"},
    {"SizeOverflowsInt64", {"--size", "99999999999999999999x5", "--png", "@/o.png"}, "is too large"},
    {"SizeExhaustsMemory", {"--size", "100000x100000", "--png", "@/o.png"}, "is too large"},
    // The Emberlux_ grid: 2^26 cells of at least 501 a row, so 133949 rows
    // fit and 133950 do not, however narrow the field.
    {"EmberluxGridOneRowPastTheLimit",
     {"--variant", "emberlux", "--size", "3x133950", "--png", "@/o.png"},
     "too large for the emberlux grid"},
    {"EmberluxGridExhaustsMemory",
     {"--variant", "emberlux", "--size", "3x10000000", "--raw-field", "@/f.raw"},
     "too large for the emberlux grid"},
    {"FramesNegative", {"--frames", "-1", "--png", "@/o.png"}, "negative frame count '-1'"},
    {"FramesWord", {"--frames", "abc", "--png", "@/o.png"}, "malformed frame count 'abc'"},
    {"FramesFraction", {"--frames", "1.5", "--png", "@/o.png"}, "malformed frame count"},
    {"FramesPlus", {"--frames", "+3", "--png", "@/o.png"}, "malformed frame count"},
    {"FramesEmpty", {"--frames=", "--png", "@/o.png"}, "malformed frame count"},
    {"FramesTooMany", {"--frames", "2147483648", "--png", "@/o.png"}, "malformed frame count"},
    {"SeedNegative", {"--seed", "-1", "--png", "@/o.png"}, "malformed seed '-1'"},
    {"SeedTooLarge", {"--seed", "4294967296", "--png", "@/o.png"}, "malformed seed"},
    {"SeedTrailingText", {"--seed", "12a", "--png", "@/o.png"}, "malformed seed"},
    {"SeedHex", {"--seed", "0x10", "--png", "@/o.png"}, "malformed seed"},
    {"NoOutput", {"--frames", "3"}, "no output given"},
    {"OptionTwice", {"--png", "@/a.png", "--png", "@/b.png"}, "--png is given twice"},
    {"SameFileTwice", {"--png", "@/o", "--raw-field", "@/o"}, "is given for two outputs"},
    {"StandardOutputTwice", {"--png", "-", "--raw-field", "-"}, "standard output ('-') can take only one"},
    {"EmptyFileName", {"--png="}, "--png needs a file name"},
    {"GifWithoutFrames", {"--gif", "@/o.gif", "--frames", "0"}, "--gif needs at least one frame"},
    // The format limits are checked before the first of many frames.
    {"GifTooWide", {"--gif", "@/o.gif", "--size", "70000x5"}, "a GIF can be at most 65535"},
    {"GifOnePastTheSideLimit", {"--gif", "@/o.gif", "--size", "65536x5", "--frames", "2147483647"},
     "a GIF can be at most 65535 pixels wide and high"},
    {"PngOnePastTheSideLimit", {"--png", "@/o.png", "--size", "1000001x5", "--frames", "2147483647"},
     "a PNG can be at most 1000000 pixels wide and high"},
    {"PngTooHigh", {"--png", "@/o.png", "--size", "5x1000001"}, "a PNG can be at most 1000000"},
    {"MissingDirectory", {"--png", "@/missing/o.png"}, "cannot write @/missing/o.png: No such file or directory", 1},
    {"TargetIsDirectory", {"--raw-pixels", "@/adir"}, "cannot write @/adir: Is a directory", 1},
    {"DirectoryIsAFile", {"--gif", "@/afile/o.gif"}, "cannot write @/afile/o.gif: Not a directory", 1},
    {"NotAFileName", {"--png", "@/missing/"}, "cannot write @/missing/: not a file name", 1},
    {"OneGoodOneBadOutput", {"--png", "@/o.png", "--raw-field", "@/missing/f.raw"}, "/missing/f.raw", 1},
    {"ExistingTargetKept", {"--png", "@/afile", "--gif", "@/missing/o.gif"}, "/missing/o.gif", 1},
    {"LinkLoop", {"--png", "@/loop"}, "cannot write @/loop: Too many levels of symbolic links", 1},
};

void PrintTo(const BadCall& call, std::ostream* out) { *out << call.name; }

class BadInput : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadInput, OneMessageStatusTwoAndNoFile) {
  const BadCall& call = GetParam();
  const ScratchDir dir;
  std::filesystem::create_directory(dir / "adir");
  std::ofstream(dir / "afile") << "keep";
  std::filesystem::create_symlink("loop", dir / "loop");
  const auto expand = [&](std::string text) {
    if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir.Path());
    return text;
  };
  std::vector<std::string> args;
  for (const std::string& arg : call.args) args.push_back(expand(arg));

  // In the scratch directory, where a file named "-" would show.
  const auto result = RunTool(args, render_test::ChildSetup{.directory = dir.Path()}, std::chrono::seconds(60));
  ASSERT_TRUE(result.exited) << "killed, or still running after a minute";
  EXPECT_EQ(result.status, call.status);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("fire-render: ")) << result.err;
  EXPECT_NE(result.err.find(expand(call.message)), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;

  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"adir", "afile", "loop"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "adir"));
  EXPECT_EQ(render_test::ReadText(dir / "afile"), "keep");
}

INSTANTIATE_TEST_SUITE_P(Calls, BadInput, ::testing::ValuesIn(kBadCalls),
                         [](const ::testing::TestParamInfo<BadCall>& call) { return std::string(call.param.name); });

// A write that fails part way (here a file size limit, as a full disk
// would) is reported, and the partial temporary files go, the small PNG's
// too. The GIF fails while frames are still being rendered, the others at
// the end. Past the limit the kernel sends SIGXFSZ, which must not kill the
// tool.
struct FailingWrite {
  const char* name;
  const char* option;
};

void PrintTo(const FailingWrite& write, std::ostream* out) { *out << write.option; }

class WriteFailure : public ::testing::TestWithParam<FailingWrite> {};

TEST_P(WriteFailure, ReportsTheFileAndLeavesNothing) {
  const ScratchDir dir;
  const auto result = render_test::RunToolWithFileSizeLimit(
      {"--size", "494x368", "--frames", "20", "--seed", "1", "--png", dir / "small.png", GetParam().option,
       dir / "big"},
      64 * 1024);
  ASSERT_TRUE(result.exited) << "killed by a signal";
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with("fire-render: cannot write " + (dir / "big") + ": ")) << result.err;
  EXPECT_NE(result.err.find("too large"), std::string::npos) << result.err;  // EFBIG: "File too large"
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteFailure,
                         ::testing::Values(FailingWrite{"Gif", "--gif"}, FailingWrite{"RawPixels", "--raw-pixels"},
                                           FailingWrite{"RawField", "--raw-field"}),
                         [](const ::testing::TestParamInfo<FailingWrite>& write) { return std::string(write.param.name); });

// All or nothing: the raw field (2400 bytes) still sits in its buffer when
// the small PNG (about 120 bytes) is complete, and fails only when flushed
// past the 1024-byte limit. The PNG, finished first, must not be committed
// either: the existing file keeps its bytes.
TEST(WriteFailure, LaterFailureLeavesAFinishedOutputUncommitted) {
  const ScratchDir dir;
  render_test::WriteText(dir / "kept.png", "keep");
  const auto result = render_test::RunToolWithFileSizeLimit(
      {"--size", "3x200", "--frames", "3", "--seed", "1", "--png", dir / "kept.png", "--raw-field", dir / "f.raw"},
      1024);
  ASSERT_TRUE(result.exited) << "killed by a signal";
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "fire-render: cannot write " + (dir / "f.raw") + ": File too large\n");
  EXPECT_EQ(render_test::ReadText(dir / "kept.png"), "keep");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kept.png"});
}

TEST(Help, PrintsUsageAndSucceeds) {
  const auto result = RunTool({"--help"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out.starts_with("Usage: fire-render")) << result.out;
  for (const char* option : {"--variant", "--size", "--frames", "--seed", "--png", "--gif", "--raw-field",
                             "--raw-pixels"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(result.err, "");
}

TEST(Version, PrintsTheProjectVersion) {
  for (const char* option : {"--version", "-V"}) {
    const auto result = RunTool({option});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string("fire-render ") + FIRE_VERSION + "\n");
    EXPECT_EQ(result.err, "");
  }
}

template <typename Change>
render_test::ChildSetup ChildWith(Change change) {
  render_test::ChildSetup setup;
  change(setup);
  return setup;
}

// --help and --version that do not arrive are no success, as with GNU
// tools: one line on standard error and exit status 1, whether standard
// output is a full device (made here, like the machine's /dev/full) or
// closed.
TEST(HelpAndVersion, FailWhenStandardOutputIsFull) {
  const ScratchDir dir;
  if (mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "mknod not permitted: " << std::strerror(errno);
  }
  for (const char* option : {"--help", "--version", "-h", "-V"}) {
    const int full = open((dir / "full").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const auto result = RunTool({option}, ChildWith([&](render_test::ChildSetup& s) { s.out = full; }));
    close(full);
    ASSERT_TRUE(result.exited) << option;
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_EQ(result.err, "fire-render: write error: No space left on device\n") << option;
  }
}

TEST(HelpAndVersion, FailWhenStandardOutputIsClosed) {
  for (const char* option : {"--help", "--version"}) {
    const auto result = RunTool({option}, ChildWith([](render_test::ChildSetup& s) { s.closedOut = true; }));
    ASSERT_TRUE(result.exited) << option;
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_EQ(result.err, "fire-render: write error: Bad file descriptor\n") << option;
  }
  // A closed standard output that nothing is written to is no failure, and
  // no file the tool opens takes its place.
  const ScratchDir dir;
  const auto result = RunTool({"--size", "3x5", "--png", dir / "o.png"}, ChildWith([](render_test::ChildSetup& s) { s.closedOut = true; }));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"o.png"});
}

// Stopped by a signal halfway through a long render, the tool leaves no
// file behind and dies of that signal. Unnamed temporary files vanish with
// the process, even when it cannot clean up (SIGKILL); named ones, where
// the file system has no unnamed files, are removed by the handler.
struct Signal {
  int number;
  const char* name;
};

void PrintTo(const Signal& signal, std::ostream* out) { *out << signal.name; }

bool HasUnnamedFiles(const std::string& directory) {
  const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

class Interrupted : public ::testing::TestWithParam<Signal> {};

TEST_P(Interrupted, LeavesNoFileBehind) {
  const ScratchDir dir;
  if (GetParam().number == SIGKILL && !HasUnnamedFiles(dir.Path())) {
    GTEST_SKIP() << "no O_TMPFILE in " << dir.Path() << ": a killed run leaves its named temporary files";
  }
  const pid_t pid = render_test::StartTool({"--size", "1920x1080", "--frames", "1000000", "--gif", dir / "o.gif",
                                            "--png", dir / "o.png"});
  // The temporary files are open from the start of the run.
  EXPECT_TRUE(render_test::WaitUntil([&] { return render_test::HoldsFileIn(pid, dir.Path()); }));
  kill(pid, GetParam().number);
  const int status = render_test::WaitForChild(pid, std::chrono::seconds(60));
  ASSERT_NE(status, -1) << "did not end";
  EXPECT_TRUE(WIFSIGNALED(status));
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), GetParam().number);
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(Signal{SIGINT, "SIGINT"}, Signal{SIGTERM, "SIGTERM"},
                                           Signal{SIGHUP, "SIGHUP"}, Signal{SIGQUIT, "SIGQUIT"},
                                           Signal{SIGUSR1, "SIGUSR1"}, Signal{SIGALRM, "SIGALRM"},
                                           Signal{SIGKILL, "SIGKILL"}),
                         [](const ::testing::TestParamInfo<Signal>& signal) { return std::string(signal.param.name); });

}  // namespace
