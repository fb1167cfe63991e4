// Names against mounts, each in a private mount namespace of the tool's
// own (made by unshare, as root): an absolute name resolves from the
// process's root even when the working directory is in a tree that has been
// unmounted (lazily, so it lives on detached); two file systems whose files
// have the same inode numbers are not one file. Skipped where the kernel
// refuses a private mount namespace.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using render_test::ReadText;
using render_test::ScratchDir;
using render_test::ToolResult;

// Status the setup script exits with when it cannot build what the test needs.
constexpr int kNoMounts = 99;
constexpr int kDifferentInodes = 98;

// Runs `script` (with `words` as $1, $2, ...; it ends by running the tool's
// command, which follows them) under `unshare` in a private mount namespace.
ToolResult InPrivateMounts(const std::string& script, const std::vector<std::string>& words,
                           const std::vector<std::string>& args) {
  std::vector<std::string> wrapper{"unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh"};
  wrapper.insert(wrapper.end(), words.begin(), words.end());
  return render_test::RunToolUnder(wrapper, args);
}

class MountNamespace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    const ToolResult probe = render_test::RunToolUnder({"unshare", "--mount", "--propagation", "private"}, {"--version"});
    if (probe.status != 0) GTEST_SKIP() << "no private mount namespace here: " << probe.err;
  }

  ScratchDir dir_;
};

// Started in a tmpfs that is then unmounted lazily: `/…/real/out.png`
// still names the real directory, not the same path inside the detached
// tree (where the script made it too).
TEST_F(MountNamespace, AbsoluteNameFromADetachedDirectoryIsTheRealOne) {
  ASSERT_EQ(mkdir((dir_ / "mnt").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ / "real").c_str(), 0755), 0);
  const ToolResult result = InPrivateMounts(
      "mount -t tmpfs fire-render-test \"$1\" || exit 99\n"
      "mkdir -p \"$1$2\" && cd \"$1\" && umount -l \"$1\" || exit 98\n"
      "shift 2 && exec \"$@\"",
      {dir_ / "mnt", dir_ / "real"}, {"--size", "3x5", "--png", dir_ / "real/out.png"});
  if (result.exited && result.status == kNoMounts) GTEST_SKIP() << "no tmpfs in a private mount namespace here";
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(ReadText(dir_ / "real/out.png").starts_with("\x89PNG"));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"mnt", "real"}));
  EXPECT_EQ(render_test::EntriesOf(dir_ / "mnt"), std::vector<std::string>{});
}

// Two tmpfs mounts, the first file of each with the same inode number (and
// their roots too): the same inode number on another device is another
// file, whether it exists or is still to be made; both outputs are written.
struct TwoCase {
  const char* name;
  const char* leaf;  // made in both beforehand if "x"
};

void PrintTo(const TwoCase& c, std::ostream* out) { *out << c.name; }

class TwoFileSystems : public MountNamespace, public ::testing::WithParamInterface<TwoCase> {};

TEST_P(TwoFileSystems, WithEqualInodeNumbersAreNotOneFile) {
  ASSERT_EQ(mkdir((dir_ / "a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ / "b").c_str(), 0755), 0);
  const std::string leaf = GetParam().leaf;
  // The tool runs, then the script checks what it wrote before the mounts go.
  const ToolResult result = InPrivateMounts(
      "mount -t tmpfs fire-render-a \"$1\" && mount -t tmpfs fire-render-b \"$2\" && : > \"$1/x\" && : > \"$2/x\" "
      "|| exit 99\n"
      "[ \"$(stat -c %i \"$1/x\")\" = \"$(stat -c %i \"$2/x\")\" ] && "
      "[ \"$(stat -c %i \"$1\")\" = \"$(stat -c %i \"$2\")\" ] || exit 98\n"
      "a=$1 b=$2 l=$3 && shift 3 && \"$@\" || exit\n"
      "[ \"$(head -c 4 \"$a/$l\" | od -An -tx1 | tr -d ' ')\" = 89504e47 ] && [ -s \"$b/$l\" ] || exit 97",
      {dir_ / "a", dir_ / "b", leaf}, {"--size", "3x5", "--png", dir_ / ("a/" + leaf), "--raw-field", dir_ / ("b/" + leaf)});
  if (result.exited && result.status == kNoMounts) GTEST_SKIP() << "no tmpfs in a private mount namespace here";
  if (result.exited && result.status == kDifferentInodes) GTEST_SKIP() << "the two tmpfs number their inodes apart here";
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Files, TwoFileSystems,
                         ::testing::Values(TwoCase{"Existing", "x"}, TwoCase{"New", "n"}),
                         [](const ::testing::TestParamInfo<TwoCase>& p) { return std::string(p.param.name); });

}  // namespace
