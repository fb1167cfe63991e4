// The temporary files behind a regular output: unnamed where the file
// system has them, so nothing is ever seen before the commit; named (the
// fallback) otherwise, and then removed on failure or by the signal
// handler's RemovePendingTemporaries().

#include "tools/fire_render/pending_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using fire_render::PendingOutput;
using fire_render::ResolveTarget;
using render_test::ReadText;
using render_test::ScratchDir;

using Temporary = PendingOutput::Temporary;

void Write(const PendingOutput& output, const std::string& text) {
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), output.File()), text.size());
}

TEST(PendingOutput, UnnamedTemporaryIsNeverSeenBeforeTheCommit) {
  const ScratchDir dir;
  const int probe = open(dir.Path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "no O_TMPFILE here";
  close(probe);
  render_test::WriteText(dir / "t", "old");
  {
    PendingOutput output(ResolveTarget(dir / "t"));
    Write(output, "new");
    output.Finish();
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t"});
    EXPECT_EQ(ReadText(dir / "t"), "old");
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t"});
  EXPECT_EQ(ReadText(dir / "t"), "old");
}

TEST(PendingOutput, NamedTemporaryIsCommittedOrRemoved) {
  const ScratchDir dir;
  render_test::WriteText(dir / "kept", "old");
  {
    PendingOutput abandoned(ResolveTarget(dir / "kept"), Temporary::Named);
    Write(abandoned, "new");
    const std::string hidden = abandoned.TemporaryName();
    EXPECT_TRUE(hidden.starts_with(".fire-render-")) << hidden;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{hidden, "kept"}));
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kept"});
  EXPECT_EQ(ReadText(dir / "kept"), "old");

  PendingOutput output(ResolveTarget(dir / "made"), Temporary::Named);
  Write(output, "made");
  PendingOutput* const all[] = {&output};
  fire_render::CommitAll(all);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"kept", "made"}));
  EXPECT_EQ(ReadText(dir / "made"), "made");
}

TEST(PendingOutput, SignalHandlerRemovesNamedTemporaries) {
  const ScratchDir dir;
  const PendingOutput named(ResolveTarget(dir / "o"), Temporary::Named);
  const PendingOutput other(ResolveTarget(dir / "p"), Temporary::Named);
  EXPECT_EQ(dir.Entries().size(), 2u);
  fire_render::RemovePendingTemporaries();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

// An unnamed temporary gets no name before its commit, not even once it is
// complete and on the disk; a new file is linked straight under its own.
TEST(PendingOutput, UnnamedTemporaryIsNamedOnlyAtItsCommit) {
  const ScratchDir dir;
  const int probe = open(dir.Path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "no O_TMPFILE here";
  close(probe);
  render_test::WriteText(dir / "old", "old");
  PendingOutput replaced(ResolveTarget(dir / "old"));
  PendingOutput created(ResolveTarget(dir / "new"));
  Write(replaced, "replaced");
  Write(created, "created");
  for (PendingOutput* output : {&replaced, &created}) {
    output->Finish();
    output->Sync();
    output->Check();
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"old"});
  EXPECT_EQ(replaced.TemporaryName(), "");
  created.Commit();
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"new", "old"}));
  replaced.Commit();
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(ReadText(dir / "old"), "replaced");
  EXPECT_EQ(ReadText(dir / "new"), "created");
}

// The owner and mode come from the file that was looked at and checked,
// through the descriptor held on it, never from whatever is at its name
// when they are given: here another file, root's and 0600, put there after
// the check.
TEST(PendingOutput, OwnerAndModeComeFromTheCheckedFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
  const ScratchDir dir;
  render_test::WriteText(dir / "out", "another user's");
  ASSERT_EQ(chown((dir / "out").c_str(), 4321, 4322), 0);
  ASSERT_EQ(chmod((dir / "out").c_str(), 0646), 0);
  render_test::WriteText(dir / "roots", "root's");
  ASSERT_EQ(chmod((dir / "roots").c_str(), 0600), 0);
  PendingOutput output(ResolveTarget(dir / "out"), Temporary::Named);
  Write(output, "new");
  output.Finish();
  output.Sync();
  output.Check();
  ASSERT_EQ(rename((dir / "roots").c_str(), (dir / "out").c_str()), 0);
  output.GiveOwnerAndMode();
  struct stat given {};
  ASSERT_EQ(fstat(fileno(output.File()), &given), 0);
  EXPECT_EQ(given.st_uid, 4321u);
  EXPECT_EQ(given.st_gid, 4322u);
  EXPECT_EQ(given.st_mode & 07777, 0646u);
}

}  // namespace
