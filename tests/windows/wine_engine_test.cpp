// The fast sweep as the 32-bit Windows executables run it: every kernel the
// processor offers, checked against the plain loop by engine_check.exe under Wine.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pe_image.h"
#include "support/xvfb_server.h"
#include "windows_build.h"
#include "wine_session.h"

namespace windows_test {
namespace {

TEST(WineEngine, EveryFastKernelSweepsLikeThePlainLoop) {
  const std::filesystem::path check = WindowsBuildDir() / "tests/windows/engine_check/engine_check.exe";
  if (!std::filesystem::exists(check)) GTEST_SKIP() << check << " is not built (cmake --build --preset windows)";
  if (const std::string why = WineSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;

  const std::filesystem::path report = std::filesystem::temp_directory_path() /
                                       ("engine_check_" + std::to_string(getpid()) + ".txt");
  const int fd = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  gui_test::XvfbServer server;
  std::optional<gui_test::ExitStatus> status;
  {
    WineSession wine(server);
    gui_test::Process process = wine.Start(check, {{fd, 1}});
    close(fd);
    status = process.WaitForExit(std::chrono::seconds(120));
  }
  std::stringstream lines;
  lines << std::ifstream(report).rdbuf();
  std::filesystem::remove(report);
  const std::string text = lines.str();

  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->Succeeded()) << status->Describe() << "\n" << text;
  EXPECT_NE(text.find("scalar: identical"), std::string::npos) << text;
  EXPECT_NE(text.find("sse2: identical"), std::string::npos) << text;
#if defined(__i386__) || defined(__x86_64__)
  // Wine runs the executable on this processor, so it offers the same kernels.
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_NE(text.find("avx2: identical"), std::string::npos) << text;
  }
#endif
}

// It prints its results, so it is a console program (GUI programs get no
// standard output on Windows).
TEST(WineEngine, EngineCheckIsAConsoleProgram) {
  const std::filesystem::path check = WindowsBuildDir() / "tests/windows/engine_check/engine_check.exe";
  if (!std::filesystem::exists(check)) GTEST_SKIP() << check << " is not built (cmake --build --preset windows)";
  EXPECT_EQ(PeImage::Read(check).Subsystem(), 3) << "Windows console subsystem";
}

}  // namespace
}  // namespace windows_test
