// The committed .ico files are exactly what make_icons draws, and the tool
// refuses bad requests without leaving a file behind.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/process.h"

namespace {

using namespace std::chrono_literals;

// Runs the icon tool as a child process and judges it by its exit status and by what it leaves in
// a temporary folder made anew for each test. One test draws each icon into that folder and
// compares it byte for byte with the copy in the source tree; the other sends bad requests one
// after another and then wants the folder still empty. Both build their paths from the folder, so
// the fixture must have made it first. A file that cannot be opened reads as an empty vector, not
// as an error.
std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class MakeIcons : public testing::Test {
 protected:
  // A fresh folder of the test's own (a parameterised test's name holds a
  // '/', so the name makes no folder name), removed even when the test fails.
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // folder name only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "make_icons_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << std::strerror(errno);
    directory_ = pattern;
  }
  void TearDown() override {
    // gtest calls TearDown even after a fatal failure in SetUp; the path is then still empty and
    // there is nothing to remove.
    if (directory_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
    EXPECT_FALSE(error) << "cannot remove " << directory_ << ": " << error.message();
  }

  gui_test::ExitStatus Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{FIRE_MAKE_ICONS};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return gui_test::RunCommand(argv, {}, 30s);
  }

  std::filesystem::path directory_;
};

struct CommittedIcon {
  const char* which;
  const char* committed;  // inside the source tree
};

// gtest finds this by argument-dependent lookup and prints the path for a parameter; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const CommittedIcon& icon, std::ostream* out) { *out << icon.committed; }

class CommittedIcons : public MakeIcons, public testing::WithParamInterface<CommittedIcon> {};

TEST_P(CommittedIcons, RegeneratingGivesTheSameBytes) {
  const std::filesystem::path fresh = directory_ / "fresh.ico";
  ASSERT_TRUE(Run({GetParam().which, fresh.string()}).Succeeded());
  const std::vector<char> committed = ReadAll(std::filesystem::path(FIRE_SOURCE_DIR) / GetParam().committed);
  // Two unreadable files would compare equal as empty vectors, so an absent icon has to fail here.
  ASSERT_FALSE(committed.empty()) << GetParam().committed << " is missing";
  EXPECT_TRUE(ReadAll(fresh) == committed)
      << GetParam().committed << " is out of date: build the target update_icons and commit the result";
}

INSTANTIATE_TEST_SUITE_P(Resources, CommittedIcons,
                         testing::Values(CommittedIcon{"fire", "fire/resources/Fire.ico"},
                                         CommittedIcon{"emberlux", "emberlux/resources/Emberlux_.ico"}),
                         [](const testing::TestParamInfo<CommittedIcon>& named) { return std::string(named.param.which); });

TEST_F(MakeIcons, BadRequestsFailWithoutWritingAFile) {
  const std::filesystem::path output = directory_ / "out.ico";
  const std::vector<std::vector<std::string>> requests{
      {},
      {"fire"},
      {"candle", output.string()},
      {"fire", output.string(), "extra"},
      {"emberlux", (directory_ / "no such directory" / "out.ico").string()},
      {"fire-png", "32"},
      {"fire-png", "47", output.string()},
      {"fire-png", "0", output.string()},
      {"fire-png", "-32", output.string()},
      {"fire-png", "32px", output.string()},
      {"fire-png", "1024", output.string()},
      {"fire-png", "14", output.string()},
      {"fire-png", "514", output.string()},
      {"fire-png", "32", (directory_ / "no such directory" / "out.png").string()},
  };
  for (const auto& request : requests) {
    const gui_test::ExitStatus status = Run(request);
    // A nonzero code alone does not count as a refusal: the tool must also have exited.
    EXPECT_TRUE(status.exited && status.code != 0) << testing::PrintToString(request) << ": " << status.Describe();
  }
  // Looked at once after all requests, so this also catches a "no such directory" folder the tool
  // might have created.
  EXPECT_TRUE(std::filesystem::is_empty(directory_)) << "a file was left behind";
}

}  // namespace
