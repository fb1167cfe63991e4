// The owner, group and mode that root gives a replaced file: those of the
// file it replaces, group as well as owner, its permission bits only (never
// a set-id or sticky bit), and an error that replaces nothing when the
// system refuses to give them (root without CAP_CHOWN or CAP_FOWNER, made
// by setpriv).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/test_account.h"
#include "tool_runner.h"

namespace {

using render_test::ReadText;
using render_test::ScratchDir;
using render_test::ToolResult;
using render_test::WriteText;

struct stat StatOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(lstat(path.c_str(), &s), 0) << path << ": " << std::strerror(errno);
  return s;
}

class ReplacedOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: only root gives a file away";
    if (const std::string missing = test_account::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    const passwd* account = getpwnam(test_account::Name().c_str());
    uid_ = account->pw_uid;
    gid_ = account->pw_gid;
  }

  ScratchDir dir_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

struct OwnerCase {
  const char* name;
  bool attackersUser;
  bool attackersGroup;
  mode_t mode;
  mode_t expected;
};

void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }

class OwnerAndMode : public ReplacedOwner, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(OwnerAndMode, AreThoseOfTheReplacedFileWithoutItsSpecialBits) {
  const OwnerCase& c = GetParam();
  const std::string target = dir_ / "out.png";
  WriteText(target, "old");
  const uid_t owner = c.attackersUser ? uid_ : 0;
  const gid_t group = c.attackersGroup ? gid_ : 0;
  ASSERT_EQ(chown(target.c_str(), owner, group), 0);
  ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
  const ToolResult result = render_test::RunTool({"--size", "3x5", "--png", target});
  ASSERT_EQ(result.status, 0) << result.err;
  const struct stat after = StatOf(target);
  EXPECT_TRUE(ReadText(target).starts_with("\x89PNG"));
  EXPECT_EQ(after.st_uid, owner);
  EXPECT_EQ(after.st_gid, group);
  EXPECT_EQ(after.st_mode & 07777, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, OwnerAndMode,
                         ::testing::Values(OwnerCase{"RootsSetUserId", false, false, 04755, 0755},
                                           OwnerCase{"RootsSetGroupId", false, false, 02750, 0750},
                                           OwnerCase{"RootsSticky", false, false, 01644, 0644},
                                           OwnerCase{"RootsPrivate", false, false, 0600, 0600},
                                           OwnerCase{"AttackersOwn", true, true, 0640, 0640},
                                           OwnerCase{"RootsOfAttackersGroup", false, true, 0640, 0640},
                                           OwnerCase{"AttackersOfRootsGroup", true, false, 0604, 0604},
                                           OwnerCase{"AttackersSetUserId", true, true, 04777, 0777}),
                         [](const ::testing::TestParamInfo<OwnerCase>& p) { return std::string(p.param.name); });

// A hard link to root's set-user-id file, placed in the attacker's
// directory: the replacement has no set-user-id bit, and the file linked
// keeps its bytes and bits.
TEST_F(ReplacedOwner, HardLinkToASetUserIdFileGivesNoSetUserIdFile) {
  const std::string shared = dir_ / "shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(chown(shared.c_str(), uid_, gid_), 0);
  WriteText(dir_ / "tool", "root's tool");
  ASSERT_EQ(chmod((dir_ / "tool").c_str(), 04755), 0);
  ASSERT_EQ(link((dir_ / "tool").c_str(), (shared + "/out.png").c_str()), 0);
  const ToolResult result = render_test::RunTool({"--size", "3x5", "--png", shared + "/out.png"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(StatOf(shared + "/out.png").st_mode & 07777, 0755u);
  EXPECT_EQ(ReadText(dir_ / "tool"), "root's tool");
  EXPECT_EQ(StatOf(dir_ / "tool").st_mode & 07777, 04755u);
}

// Not only root: a user replacing a file of their own gives the new file
// its group, also where the directory would give it another (set-group-id,
// of a group the user is not in).
TEST_F(ReplacedOwner, UsersOwnFileKeepsItsGroupInASetGroupIdDirectory) {
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  const std::string shared = dir_ / "shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(chown(shared.c_str(), uid_, 0), 0);
  ASSERT_EQ(chmod(shared.c_str(), 02755), 0);
  const std::string target = shared + "/out.raw";
  WriteText(target, "old");
  ASSERT_EQ(chown(target.c_str(), uid_, gid_), 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const ScratchDir toolDir;
  render_test::ChildSetup setup;
  setup.tool = render_test::ToolForAnotherAccount(toolDir);
  const ToolResult result = render_test::RunToolUnder(
      {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_), "--clear-groups"},
      {"--size", "3x5", "--raw-field", target}, setup);
  ASSERT_EQ(result.status, 0) << result.err;
  const struct stat after = StatOf(target);
  EXPECT_EQ(ReadText(target).size(), 3u * 5u * 4u);
  EXPECT_EQ(after.st_uid, uid_);
  EXPECT_EQ(after.st_gid, gid_);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// Root without the capability that giving the owner (CAP_CHOWN) or the
// mode (CAP_FOWNER, for a file that is no longer its own) needs: the run
// fails with the reason, and neither output is replaced, although the
// first one committed (the PNG) needs neither.
struct RefusedCase {
  const char* name;
  const char* capability;
  const char* reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class Refused : public ReplacedOwner, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, ReplacesNothing) {
  const RefusedCase& c = GetParam();
  if (render_test::RunToolUnder({"setpriv", "--bounding-set", std::string("-") + c.capability}, {"--version"})
          .status != 0) {
    GTEST_SKIP() << "setpriv cannot drop " << c.capability << " here";
  }
  WriteText(dir_ / "first.png", "root's");
  WriteText(dir_ / "second.raw", "attacker's");
  ASSERT_EQ(chown((dir_ / "second.raw").c_str(), uid_, gid_), 0);
  ASSERT_EQ(chmod((dir_ / "second.raw").c_str(), 0640), 0);
  const ToolResult result = render_test::RunToolUnder(
      {"setpriv", "--bounding-set", std::string("-") + c.capability},
      {"--size", "3x5", "--raw-field", dir_ / "second.raw", "--png", dir_ / "first.png"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "fire-render: cannot write " + (dir_ / "second.raw") + ": " + c.reason +
                            ": Operation not permitted\n");
  EXPECT_EQ(ReadText(dir_ / "first.png"), "root's");
  EXPECT_EQ(ReadText(dir_ / "second.raw"), "attacker's");
  const struct stat kept = StatOf(dir_ / "second.raw");
  EXPECT_EQ(kept.st_uid, uid_);
  EXPECT_EQ(kept.st_mode & 07777, 0640u);
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"first.png", "second.raw"}));
}

INSTANTIATE_TEST_SUITE_P(
    Capabilities, Refused,
    ::testing::Values(RefusedCase{"Owner", "chown", "cannot give it the owner and group of the file it replaces"},
                      RefusedCase{"Mode", "fowner", "cannot give it the mode of the file it replaces"}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

}  // namespace
