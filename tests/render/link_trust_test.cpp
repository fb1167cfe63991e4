// Which links root (or any user) follows: a link owned by neither the
// running user nor root, in a directory that another user may write, is
// refused where it stands, with its name; every other link is followed as
// before. Each side of both conditions, the directory's group as well as
// its owner, and what such a link may lead to (a device, a FIFO, a file, a
// directory with ".." after the link). The links are made by root and
// given to their owner with lchown; the other user is the unprivileged
// account (fire-tests, tests/test_account.h), and a second one, nobody, where fire-tests itself
// runs the tool.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_account.h"
#include "tool_runner.h"

namespace {

using render_test::ReadText;
using render_test::ScratchDir;
using render_test::ToolResult;
using render_test::WriteText;

constexpr const char* kRefusal = " is a link owned by another user in a directory they can write";

enum class Who { Root, Attacker, Nobody };

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
};

// root's scratch directory, and the accounts by role.
class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: root's links against another user's";
    if (const std::string missing = test_account::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    const std::string attacker = test_account::Name();
    for (const auto& [who, name] : {std::pair{Who::Attacker, attacker.c_str()}, std::pair{Who::Nobody, "nobody"}}) {
      const passwd* account = getpwnam(name);
      if (account == nullptr) GTEST_SKIP() << "no account " << name;
      (who == Who::Attacker ? attacker_ : nobody_) = {account->pw_uid, account->pw_gid};
    }
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    tool_ = render_test::ToolForAnotherAccount(toolDir_);
  }

  Account Of(Who who) const { return who == Who::Root ? Account{} : who == Who::Attacker ? attacker_ : nobody_; }

  // The tool run by `who`: root itself, or the account through setpriv.
  ToolResult RunAs(Who who, const std::vector<std::string>& args) const {
    if (who == Who::Root) return render_test::RunTool(args);
    const Account account = Of(who);
    render_test::ChildSetup setup;
    setup.tool = tool_;
    return render_test::RunToolUnder({"setpriv", "--reuid=" + std::to_string(account.uid),
                                      "--regid=" + std::to_string(account.gid), "--clear-groups"},
                                     args, setup);
  }

  void Own(const std::string& path, Who who, gid_t group) const {
    ASSERT_EQ(lchown(path.c_str(), Of(who).uid, group), 0) << path << ": " << std::strerror(errno);
  }

  ScratchDir dir_;
  ScratchDir toolDir_;
  std::string tool_;  // the tool the account runs; empty: the build's own
  Account attacker_, nobody_;
};

// A link `d/l` to the directory `dest` (the runner's own, 0700); the tool
// writes d/l/out.raw.
struct TrustCase {
  const char* name;
  Who runner;
  Who directoryOwner;
  bool directoryOfAttackersGroup;  // else the owner's own group
  mode_t directoryMode;
  Who linkOwner;
  bool refused;
};

void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.name; }

class LinkTrust : public Links, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(LinkTrust, FollowsOnlyTheTrustedUsersLinksWhereOthersMayWrite) {
  const TrustCase& c = GetParam();
  const std::string dest = dir_ / "dest";
  ASSERT_EQ(mkdir(dest.c_str(), 0700), 0);
  Own(dest, c.runner, Of(c.runner).gid);
  const std::string d = dir_ / "d";
  ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
  ASSERT_EQ(symlink(dest.c_str(), (d + "/l").c_str()), 0);
  Own(d + "/l", c.linkOwner, Of(c.linkOwner).gid);
  Own(d, c.directoryOwner, c.directoryOfAttackersGroup ? attacker_.gid : Of(c.directoryOwner).gid);
  ASSERT_EQ(chmod(d.c_str(), c.directoryMode), 0);

  const ToolResult result = RunAs(c.runner, {"--size", "3x5", "--raw-field", d + "/l/out.raw"});
  ASSERT_TRUE(result.exited);
  if (c.refused) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "fire-render: cannot write " + d + "/l/out.raw: " + d + "/l" + kRefusal + "\n");
    EXPECT_EQ(render_test::EntriesOf(dest), std::vector<std::string>{});
  } else {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadText(dest + "/out.raw").size(), 3u * 5u * 4u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkTrust,
    ::testing::Values(
        // Root runs it.
        TrustCase{"AttackersLinkInAttackersDirectory", Who::Root, Who::Attacker, false, 0755, Who::Attacker, true},
        TrustCase{"AttackersLinkInAttackersReadOnlyDirectory", Who::Root, Who::Attacker, false, 0555, Who::Attacker,
                  true},
        TrustCase{"AttackersLinkInRootsDirectory", Who::Root, Who::Root, false, 0755, Who::Attacker, false},
        TrustCase{"AttackersLinkInRootsGroupWritableDirectory", Who::Root, Who::Root, true, 0775, Who::Attacker,
                  true},
        TrustCase{"AttackersLinkInRootsGroupReadableDirectory", Who::Root, Who::Root, true, 0755, Who::Attacker,
                  false},
        TrustCase{"AttackersLinkInRootsWorldWritableDirectory", Who::Root, Who::Root, false, 0757, Who::Attacker,
                  true},
        TrustCase{"RootsLinkInAttackersDirectory", Who::Root, Who::Attacker, false, 0777, Who::Root, false},
        TrustCase{"RootsLinkInRootsGroupWritableDirectory", Who::Root, Who::Root, true, 0775, Who::Root, false},
        // fire-tests runs it; nobody is the other user.
        TrustCase{"OwnLinkInAnothersDirectory", Who::Attacker, Who::Nobody, false, 0777, Who::Attacker, false},
        TrustCase{"RootsLinkInAnothersDirectory", Who::Attacker, Who::Nobody, false, 0777, Who::Root, false},
        TrustCase{"AnothersLinkInAnothersDirectory", Who::Attacker, Who::Nobody, false, 0755, Who::Nobody, true},
        TrustCase{"AnothersLinkInOwnDirectory", Who::Attacker, Who::Attacker, false, 0755, Who::Nobody, false},
        TrustCase{"AnothersLinkInRootsDirectory", Who::Attacker, Who::Root, false, 0755, Who::Nobody, false},
        TrustCase{"AnothersLinkInOwnGroupWritableDirectory", Who::Attacker, Who::Attacker, false, 0775, Who::Nobody,
                  true}),
    [](const ::testing::TestParamInfo<TrustCase>& p) { return std::string(p.param.name); });

// What the attacker's link in its own directory may lead to: nothing is
// opened, written or made through it, ".." after it included. The same
// link made by root is followed to the same place, as before.
struct TargetCase {
  const char* name;
  char kind;          // 'c' a null device, 'p' a FIFO with a reader, 'r' root's file, 'u' root's directory, then ".."
  bool linkOfRoot;    // else the attacker's
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class LinkTarget : public Links, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(LinkTarget, IsNeverReachedThroughAnotherUsersLink) {
  const TargetCase& c = GetParam();
  const std::string shared = dir_ / "shared";
  const std::string roots = dir_ / "roots";
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  Own(shared, Who::Attacker, attacker_.gid);
  ASSERT_EQ(mkdir(roots.c_str(), 0700), 0);
  std::string to = roots + "/target";
  std::string output = shared + "/l";
  int reader = -1;
  switch (c.kind) {
    case 'c':
      if (mknod(to.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod: " << std::strerror(errno);
      break;
    case 'p':
      ASSERT_EQ(mkfifo(to.c_str(), 0600), 0);
      reader = open(to.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      break;
    case 'r':
      WriteText(to, "root's");
      ASSERT_EQ(chmod(to.c_str(), 0600), 0);
      break;
    default:
      ASSERT_EQ(mkdir(to.c_str(), 0700), 0);
      output += "/../new.png";
  }
  ASSERT_EQ(symlink(to.c_str(), (shared + "/l").c_str()), 0);
  if (!c.linkOfRoot) Own(shared + "/l", Who::Attacker, attacker_.gid);

  const ToolResult result = render_test::RunTool({"--size", "3x5", "--png", output}, std::chrono::seconds(30));
  std::string received;
  if (reader >= 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
    close(reader);
  }
  ASSERT_TRUE(result.exited);
  const std::vector<std::string> before{"target"};
  if (!c.linkOfRoot) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "fire-render: cannot write " + output + ": " + shared + "/l" + kRefusal + "\n");
    EXPECT_EQ(render_test::EntriesOf(roots), before);
    if (c.kind == 'p') {
      EXPECT_EQ(received, "");
    }
    if (c.kind == 'r') {
      EXPECT_EQ(ReadText(to), "root's");
    }
    return;
  }
  EXPECT_EQ(result.status, 0) << result.err;
  if (c.kind == 'p') {
    EXPECT_TRUE(received.starts_with("\x89PNG"));
  }
  if (c.kind == 'r') {
    EXPECT_TRUE(ReadText(to).starts_with("\x89PNG"));
  }
  if (c.kind == 'u') {
    EXPECT_EQ(render_test::EntriesOf(roots), (std::vector<std::string>{"new.png", "target"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, LinkTarget,
                         ::testing::Values(TargetCase{"AttackersLinkToADevice", 'c', false},
                                           TargetCase{"AttackersLinkToAFifo", 'p', false},
                                           TargetCase{"AttackersLinkToRootsFile", 'r', false},
                                           TargetCase{"AttackersLinkThenUp", 'u', false},
                                           TargetCase{"RootsLinkToADevice", 'c', true},
                                           TargetCase{"RootsLinkToAFifo", 'p', true},
                                           TargetCase{"RootsLinkToRootsFile", 'r', true},
                                           TargetCase{"RootsLinkThenUp", 'u', true}),
                         [](const ::testing::TestParamInfo<TargetCase>& p) { return std::string(p.param.name); });

// A refused link is named as the walk reached it, however the name given
// spells the way there, and shown escaped.
TEST_F(Links, RefusalNamesTheLinkAsReached) {
  const std::string shared = dir_ / "sh\nared";
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  Own(shared, Who::Attacker, attacker_.gid);
  ASSERT_EQ(mkdir((dir_ / "dest").c_str(), 0700), 0);
  ASSERT_EQ(symlink((dir_ / "dest").c_str(), (shared + "/l").c_str()), 0);
  Own(shared + "/l", Who::Attacker, attacker_.gid);
  // Root's own link to the shared directory comes first, relative or
  // absolute, then "." and "..".
  render_test::ChildSetup setup;
  setup.directory = dir_.Path();
  for (const auto& [to, shown] : {std::pair{std::string("sh\nared"), std::string("sh\\nared")},
                                  std::pair{shared, dir_.Path() + "/sh\\nared"}}) {
    std::remove((dir_ / "way").c_str());
    ASSERT_EQ(symlink(to.c_str(), (dir_ / "way").c_str()), 0);
    const ToolResult result = render_test::RunTool({"--size", "3x5", "--png", "./way/./l/../x.png"}, setup);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "fire-render: cannot write ./way/./l/../x.png: " + shown + "/l" + kRefusal + "\n");
  }
  EXPECT_EQ(render_test::EntriesOf(dir_ / "dest"), std::vector<std::string>{});
  EXPECT_EQ(render_test::EntriesOf(shared), std::vector<std::string>{"l"});
}

}  // namespace
