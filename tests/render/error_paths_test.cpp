// Every way of calling the tool wrongly: one clear line on standard error,
// exit status 2, and nothing left behind, neither an output nor a temporary
// file, and an existing target untouched.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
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
};

const BadCall kBadCalls[] = {
    {"UnknownVariant", {"--variant", "ice", "--png", "@/o.png"}, "unknown variant 'ice'"},
    {"EmptyVariant", {"--variant=", "--png", "@/o.png"}, "unknown variant ''"},
    {"UnknownOption", {"--colour", "red", "--png", "@/o.png"}, "unknown option '--colour'"},
    {"SingleDashOption", {"-s", "3x5", "--png", "@/o.png"}, "unexpected argument '-s'"},
    {"StrayArgument", {"@/o.png"}, "unexpected argument"},
    {"MissingValue", {"--png", "@/o.png", "--size"}, "--size needs a value"},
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
    {"SizeOverflowsInt32", {"--size", "4294967296x5", "--png", "@/o.png"}, "is too large"},
    {"SizeOverflowsInt64", {"--size", "99999999999999999999x5", "--png", "@/o.png"}, "is too large"},
    {"SizeExhaustsMemory", {"--size", "100000x100000", "--png", "@/o.png"}, "is too large"},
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
    {"EmptyFileName", {"--png="}, "--png needs a file name"},
    {"GifWithoutFrames", {"--gif", "@/o.gif", "--frames", "0"}, "--gif needs at least one frame"},
    {"GifTooWide", {"--gif", "@/o.gif", "--size", "70000x5"}, "a GIF can be at most 65535"},
    {"MissingDirectory", {"--png", "@/missing/o.png"}, "/missing/o.png: No such file or directory"},
    {"TargetIsDirectory", {"--raw-pixels", "@/adir"}, "/adir: it is a directory"},
    {"DirectoryIsAFile", {"--gif", "@/afile/o.gif"}, "/afile/o.gif: Not a directory"},
    {"OneGoodOneBadOutput", {"--png", "@/o.png", "--raw-field", "@/missing/f.raw"}, "/missing/f.raw"},
    {"ExistingTargetKept", {"--png", "@/afile", "--gif", "@/missing/o.gif"}, "/missing/o.gif"},
};

void PrintTo(const BadCall& call, std::ostream* out) { *out << call.name; }

class BadInput : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadInput, OneMessageStatusTwoAndNoFile) {
  const BadCall& call = GetParam();
  const ScratchDir dir;
  std::filesystem::create_directory(dir / "adir");
  std::ofstream(dir / "afile") << "keep";
  std::vector<std::string> args;
  for (std::string arg : call.args) {
    if (const auto at = arg.find('@'); at != std::string::npos) arg.replace(at, 1, dir.Path());
    args.push_back(arg);
  }

  const auto result = RunTool(args);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("fire-render: ")) << result.err;
  EXPECT_NE(result.err.find(call.message), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;

  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"adir", "afile"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "adir"));
  EXPECT_EQ(render_test::ReadText(dir / "afile"), "keep");
}

INSTANTIATE_TEST_SUITE_P(Calls, BadInput, ::testing::ValuesIn(kBadCalls),
                         [](const ::testing::TestParamInfo<BadCall>& call) { return std::string(call.param.name); });

// A write that fails part way (here a file size limit, as a full disk
// would) is reported, and the partial temporary files go, the small PNG's
// too. The GIF fails while frames are still being rendered, the others at
// the end.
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
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.err.starts_with("fire-render: cannot write " + (dir / "big") + ": ")) << result.err;
  EXPECT_NE(result.err.find("too large"), std::string::npos) << result.err;  // EFBIG: "File too large"
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteFailure,
                         ::testing::Values(FailingWrite{"Gif", "--gif"}, FailingWrite{"RawPixels", "--raw-pixels"},
                                           FailingWrite{"RawField", "--raw-field"}),
                         [](const ::testing::TestParamInfo<FailingWrite>& write) { return std::string(write.param.name); });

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

// Stopped by a signal halfway through a long render, the tool takes its
// temporary files with it and dies of that signal.
struct Signal {
  int number;
  const char* name;
};

void PrintTo(const Signal& signal, std::ostream* out) { *out << signal.name; }

class Interrupted : public ::testing::TestWithParam<Signal> {};

TEST_P(Interrupted, LeavesNoFileBehind) {
  const ScratchDir dir;
  const pid_t pid = render_test::StartTool({"--size", "1920x1080", "--frames", "1000000", "--gif", dir / "o.gif",
                                            "--png", dir / "o.png"});
  // The temporary files exist from the start of the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (dir.Entries().size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(dir.Entries().size(), 2u);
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
                                           Signal{SIGHUP, "SIGHUP"}),
                         [](const ::testing::TestParamInfo<Signal>& signal) { return std::string(signal.param.name); });

}  // namespace
