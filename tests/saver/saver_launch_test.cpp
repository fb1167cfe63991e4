// The saver's command lines: Windows' screen-saver arguments and
// xscreensaver's conventions, as tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver/saver_launch.h"

namespace {

using platform::Placement;
using saver::Action;

// The defaults let a table row give only what matters for its action: {Action::Fail} leaves
// placement at Window and window at 0, and ExpectLaunch does not compare either of them for a
// failure.
struct Expected {
  Action action;
  Placement placement = Placement::Window;
  std::uintptr_t window = 0;
};

// Which fields count depends on the expected action: placement for Run, window for Run and
// Configure, a problem text for Fail. The Placement::Window in the Configure rows is therefore not
// checked; it only fills the position before the window number. The checks are EXPECT, not ASSERT,
// so one wrong row does not hide the rows after it.
void ExpectLaunch(const saver::Launch& launch, const Expected& expected, const std::string& what) {
  // The problem text is printed too, so a row that fails unexpectedly shows the parser's own
  // reason.
  EXPECT_EQ(launch.action, expected.action) << what << ": " << launch.problem;
  if (expected.action == Action::Run) {
    EXPECT_EQ(launch.placement, expected.placement) << what;
  }
  // An expected 0 means that no window was named, as for "/c" alone; "/c:4660" must carry 4660
  // through.
  if (expected.action == Action::Run || expected.action == Action::Configure) {
    EXPECT_EQ(launch.window, expected.window) << what;
  }
  if (expected.action == Action::Fail) {
    EXPECT_FALSE(launch.problem.empty()) << what;
  }
}

// Labels a row in failure messages: {"/p", "1234"} becomes '/p 1234', and no arguments become ''.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const auto& argument : arguments) text += (text.empty() ? "" : " ") + argument;
  return "'" + text + "'";
}

TEST(WindowsArguments, FollowTheScreenSaverConventions) {
  struct Case {
    std::vector<std::string> arguments;
    Expected expected;
  };
  // The switch letter may be in either case after "/" or "-", and its number may follow a colon or
  // be the next argument. "/p" needs a valid window, while "/c" may go without one but fails on a
  // malformed one. 65538 is 0x10002, so an id cut to 16 bits would show up as 2.
  const std::vector<Case> cases{
      {{}, {Action::Configure}},
      {{"/s"}, {Action::Run, Placement::FullScreen}},
      {{"/S"}, {Action::Run, Placement::FullScreen}},
      {{"-s"}, {Action::Run, Placement::FullScreen}},
      {{"-S"}, {Action::Run, Placement::FullScreen}},
      {{"/p", "1234"}, {Action::Run, Placement::Host, 1234}},
      {{"/P", "1234"}, {Action::Run, Placement::Host, 1234}},
      {{"-p", "65538"}, {Action::Run, Placement::Host, 65538}},
      {{"/p:1234"}, {Action::Run, Placement::Host, 1234}},
      {{"/P:0x1F2"}, {Action::Run, Placement::Host, 0x1F2}},
      {{"/p"}, {Action::Fail}},
      {{"/p:"}, {Action::Fail}},
      {{"/p", "0"}, {Action::Fail}},
      {{"/p", "12ab"}, {Action::Fail}},
      {{"/p", "-5"}, {Action::Fail}},
      {{"/p", "4294967296"}, {Action::Fail}},
      {{"/c"}, {Action::Configure, Placement::Window, 0}},
      {{"/C"}, {Action::Configure, Placement::Window, 0}},
      {{"-c"}, {Action::Configure, Placement::Window, 0}},
      {{"/c:4660"}, {Action::Configure, Placement::Window, 4660}},
      {{"/c", "4660"}, {Action::Configure, Placement::Window, 4660}},
      {{"-C:4660"}, {Action::Configure, Placement::Window, 4660}},
      {{"/a"}, {Action::Nothing}},
      {{"/A", "1234"}, {Action::Nothing}},
      {{"-a:1234"}, {Action::Nothing}},
      {{"/x"}, {Action::Fail}},
      {{"s"}, {Action::Fail}},
      {{"/"}, {Action::Fail}},
      {{"/sx"}, {Action::Fail}},
      {{"/c:abc"}, {Action::Fail}},
  };
  for (const Case& c : cases) ExpectLaunch(saver::FromWindowsArguments(c.arguments), c.expected, Joined(c.arguments));
}

// Takes the arguments by value because argv needs writable characters. The pointers in argv point
// into these strings, so the vector must not change before the call returns.
saver::Launch FromXScreenSaver(std::vector<std::string> arguments, const char* saverWindow) {
  // An array, since a string literal does not convert to the char* that argv holds.
  static char program[] = "fire-saver";
  std::vector<char*> argv{program};
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // As for main, the count leaves out the closing null: {"--root"} makes three entries and a count
  // of 2.
  return saver::FromXScreenSaverArguments(static_cast<int>(argv.size() - 1), argv.data(), saverWindow);
}

TEST(XScreenSaverArguments, FollowXScreenSaversConventions) {
  struct Case {
    std::vector<std::string> arguments;
    const char* saverWindow;  // XSCREENSAVER_WINDOW, null when unset
    Expected expected;
  };
  const std::vector<Case> cases{
      {{}, nullptr, {Action::Run, Placement::Window}},
      {{}, "", {Action::Run, Placement::Window}},
      {{"--fullscreen"}, nullptr, {Action::Run, Placement::FullScreen}},
      {{"--root"}, nullptr, {Action::Run, Placement::Desktop}},
      {{"-root"}, nullptr, {Action::Run, Placement::Desktop}},
      {{"--window-id", "0x1a00005"}, nullptr, {Action::Run, Placement::Host, 0x1a00005}},
      {{"--window-id=4194311"}, nullptr, {Action::Run, Placement::Host, 4194311}},
      {{"-window-id", "0X1A"}, nullptr, {Action::Run, Placement::Host, 0x1a}},
      {{}, "4194311", {Action::Run, Placement::Host, 4194311}},
      {{}, "0x400007", {Action::Run, Placement::Host, 0x400007}},
      // xscreensaver starts programs as "PROGRAM --root" with the window in
      // XSCREENSAVER_WINDOW: the window wins; an explicit id wins over both.
      {{"--root"}, "0x400007", {Action::Run, Placement::Host, 0x400007}},
      {{"--fullscreen"}, "0x400007", {Action::Run, Placement::Host, 0x400007}},
      {{"--window-id", "0x500001", "--root"}, "0x400007", {Action::Run, Placement::Host, 0x500001}},
      {{"--help"}, nullptr, {Action::Help}},
      {{}, "window", {Action::Fail}},
      {{}, "0x", {Action::Fail}},
      {{}, "0", {Action::Fail}},
      {{"--window-id"}, nullptr, {Action::Fail}},
      {{"--window-id", "abc"}, nullptr, {Action::Fail}},
      {{"--window-id", "017x"}, nullptr, {Action::Fail}},
      {{"--window-id", "0x100000000"}, nullptr, {Action::Fail}},
      {{"--bogus"}, nullptr, {Action::Fail}},
      {{"extra"}, nullptr, {Action::Fail}},
      {{"--root", "extra"}, nullptr, {Action::Fail}},
  };
  for (const Case& c : cases) {
    // A null saverWindow cannot be appended to a std::string, so the label spells it out.
    ExpectLaunch(FromXScreenSaver(c.arguments, c.saverWindow), c.expected,
                 Joined(c.arguments) + " XSCREENSAVER_WINDOW=" +
                     (c.saverWindow != nullptr ? c.saverWindow : "(unset)"));
  }
}

// ExpectLaunch accepts any non-empty problem; here the text must also contain the offending
// argument or variable name.
TEST(XScreenSaverArguments, ProblemsNameWhatWasWrong) {
  EXPECT_NE(FromXScreenSaver({"--bogus"}, nullptr).problem.find("--bogus"), std::string::npos);
  EXPECT_NE(FromXScreenSaver({"--window-id"}, nullptr).problem.find("--window-id"), std::string::npos);
  EXPECT_NE(FromXScreenSaver({}, "zz").problem.find("XSCREENSAVER_WINDOW"), std::string::npos);
  EXPECT_NE(saver::FromWindowsArguments({"/q"}).problem.find("/q"), std::string::npos);
}

TEST(ParseWindowId, TakesDecimalOrHexWithin32Bits) {
  EXPECT_EQ(saver::ParseWindowId("12345"), 12345u);
  EXPECT_EQ(saver::ParseWindowId("0x3039"), 12345u);
  EXPECT_EQ(saver::ParseWindowId("0XfFfFfFfF"), 0xFFFFFFFFu);
  EXPECT_EQ(saver::ParseWindowId("4294967295"), 0xFFFFFFFFu);
  // A leading zero is decimal, not octal.
  EXPECT_EQ(saver::ParseWindowId("010"), 10u);
  // Zero is refused in both notations, and the whole text must be a number, without spaces or
  // sign. 4294967296 is one past the largest id; 0x1ffffffff cut to 32 bits would pass as
  // 0xffffffff, so the range has to be checked before narrowing.
  for (const char* bad : {"", "0", "0x0", "0x", "x12", "12 ", " 12", "+12", "1e3", "4294967296", "0x1ffffffff"}) {
    EXPECT_FALSE(saver::ParseWindowId(bad).has_value()) << "'" << bad << "'";
  }
}

}  // namespace
