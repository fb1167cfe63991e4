// The saver's command lines: Windows' screen-saver arguments and
// xscreensaver's conventions, as tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver/saver_launch.h"

namespace {

using platform::Placement;
using saver::Action;

// The expected outcome of one command line. The tables fill it by position with braces, and
// members left out keep the defaults below, so {Action::Fail} is a complete entry. A member
// inserted in the middle would shift the values of the longer rows; add new ones at the end.
struct Expected {
  Action action;
  Placement placement = Placement::Window;
  // Zero stands for no window: ParseWindowId refuses 0 as an id, so a row that expects 0 cannot be
  // confused with one that was given a handle.
  std::uintptr_t window = 0;
  bool showFrameRate = false;
  // Microseconds, and what a launch must report when no --delay was given. Timer1Interval makes 25
  // ms of it.
  std::uint32_t delay = 25000;
};

// Compares only the fields that matter for the expected action, so a row for Help or Nothing says
// nothing about the rest of the launch. The problem text is added to the first check, so that a
// command line refused by surprise shows its reason.
void ExpectLaunch(const saver::Launch& launch, const Expected& expected, const std::string& what) {
  EXPECT_EQ(launch.action, expected.action) << what << ": " << launch.problem;
  if (expected.action == Action::Run) {
    EXPECT_EQ(launch.placement, expected.placement) << what;
    EXPECT_EQ(launch.showFrameRate, expected.showFrameRate) << what;
    EXPECT_EQ(launch.delay, expected.delay) << what;
  }
  // Configure is included because "/c:4660" carries a handle too. A plain "/c" must then report 0,
  // as must a Run that draws in no host window.
  if (expected.action == Action::Run || expected.action == Action::Configure) {
    EXPECT_EQ(launch.window, expected.window) << what;
  }
  // Only that there is some text; the tests of the problems further down look at the wording.
  if (expected.action == Action::Fail) {
    EXPECT_FALSE(launch.problem.empty()) << what;
  }
}

// Names a row in failure messages: {"/p", "1234"} becomes '/p 1234', and an empty command line
// becomes '', which still shows up in the output.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const auto& argument : arguments) text += (text.empty() ? "" : " ") + argument;
  return "'" + text + "'";
}

// The arguments go to FromWindowsArguments without a program name in front, so the empty list in
// the first row is the saver started with no arguments at all.
TEST(WindowsArguments, FollowTheScreenSaverConventions) {
  struct Case {
    std::vector<std::string> arguments;
    Expected expected;
  };
  // Each row is the arguments, then the outcome. The handle may follow its letter after a colon or
  // as the next argument, in decimal or hex: "/P:0x1F2" is 498. "/p" must have one and it must not
  // be 0, while "/c" may go without. 4294967296 is 2^32, the first value too large, which cut to
  // 32 bits would turn into 0.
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
      // A handle joined to its letter without the colon is no argument.
      {{"/p1234"}, {Action::Fail}},
      {{"/s1"}, {Action::Fail}},
      // Handles that do not fit 32 bits, also where they would wrap round
      // to a small one (2^33 + 1, 2^64 + 1).
      {{"/p", "4294967295"}, {Action::Run, Placement::Host, 0xFFFFFFFF}},
      {{"/p", "8589934593"}, {Action::Fail}},
      {{"/p:0x100000001"}, {Action::Fail}},
      {{"/p", "18446744073709551615"}, {Action::Fail}},
      {{"/p", "18446744073709551617"}, {Action::Fail}},
      {{"/c:99999999999999999999"}, {Action::Fail}},
      {{"/c", "0x10000000000000001"}, {Action::Fail}},
  };
  for (const Case& c : cases) ExpectLaunch(saver::FromWindowsArguments(c.arguments), c.expected, Joined(c.arguments));
}

// Calls the parser as main would, with a program name first. The arguments are taken by value
// because argv needs pointers to writable characters: data() points into this function's own
// copies, which stay alive and unmoved until the call has returned.
saver::Launch FromXScreenSaver(std::vector<std::string> arguments, const char* saverWindow) {
  static char program[] = "fire-saver";
  std::vector<char*> argv{program};
  for (auto& argument : arguments) argv.push_back(argument.data());
  // The closing null is part of the array but not of the count. For {"--root"} argv holds three
  // entries, and the count passed is 2.
  argv.push_back(nullptr);
  return saver::FromXScreenSaverArguments(static_cast<int>(argv.size() - 1), argv.data(), saverWindow);
}

TEST(XScreenSaverArguments, FollowXScreenSaversConventions) {
  struct Case {
    std::vector<std::string> arguments;
    const char* saverWindow;  // XSCREENSAVER_WINDOW, null when unset
    Expected expected;
  };
  // Where options compete, the rows fix who wins. Between --window and --root, or --window
  // followed by --fullscreen, the later one counts; --root beats --fullscreen in either order; a
  // window id beats them all. An empty XSCREENSAVER_WINDOW counts as unset, but "0" is an error.
  // To reach the delay a row has to spell out every member before it, as in {Action::Run,
  // Placement::Window, 0, false, 10000}.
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
      // Options end at the first other argument: nothing after it is read.
      {{"extra", "--help"}, nullptr, {Action::Fail}},
      // The stock display programs' common options, one dash or two.
      {{"--window"}, nullptr, {Action::Run, Placement::Window}},
      {{"-window"}, nullptr, {Action::Run, Placement::Window}},
      {{"--window"}, "0x400007", {Action::Run, Placement::Host, 0x400007}},
      {{"--root", "--window"}, nullptr, {Action::Run, Placement::Window}},
      {{"-window", "-root"}, nullptr, {Action::Run, Placement::Desktop}},
      {{"--window", "--fullscreen"}, nullptr, {Action::Run, Placement::FullScreen}},
      {{"--fullscreen", "--root"}, nullptr, {Action::Run, Placement::Desktop}},
      {{"--root", "--fullscreen"}, nullptr, {Action::Run, Placement::Desktop}},
      {{"--fps"}, nullptr, {Action::Run, Placement::Window, 0, true}},
      {{"-fps", "-root"}, nullptr, {Action::Run, Placement::Desktop, 0, true}},
      {{"--root", "--fps"}, "0x400007", {Action::Run, Placement::Host, 0x400007, true}},
      {{"--fps", "--no-fps"}, nullptr, {Action::Run, Placement::Window, 0, false}},
      {{"-no-fps", "-fps"}, nullptr, {Action::Run, Placement::Window, 0, true}},
      {{"--delay", "10000"}, nullptr, {Action::Run, Placement::Window, 0, false, 10000}},
      {{"-delay", "0"}, nullptr, {Action::Run, Placement::Window, 0, false, 0}},
      {{"--delay=2147483647"}, nullptr, {Action::Run, Placement::Window, 0, false, 2147483647}},
      {{"--delay", "1", "--delay", "50000"}, nullptr, {Action::Run, Placement::Window, 0, false, 50000}},
      {{"--root", "--delay", "40000", "--fps"}, "0x400007", {Action::Run, Placement::Host, 0x400007, true, 40000}},
      {{"--mono", "--install", "--noinstall", "--pair"}, nullptr, {Action::Run, Placement::Window}},
      {{"-mono", "-install", "-noinstall", "-pair"}, nullptr, {Action::Run, Placement::Window}},
      {{"--visual", "default"}, nullptr, {Action::Run, Placement::Window}},
      {{"-visual", "0x21", "-root"}, nullptr, {Action::Run, Placement::Desktop}},
      {{"--terminal"}, nullptr, {Action::Run, Placement::Window}},
      {{"--version"}, nullptr, {Action::Version}},
      {{"-version"}, nullptr, {Action::Version}},
      {{"-help"}, nullptr, {Action::Help}},
      {{"--delay"}, nullptr, {Action::Fail}},
      {{"--delay", "fast"}, nullptr, {Action::Fail}},
      {{"--delay", "-1"}, nullptr, {Action::Fail}},
      {{"--delay", "+"}, nullptr, {Action::Fail}},
      {{"--delay=-"}, nullptr, {Action::Fail}},
      {{"--delay", "2147483648"}, nullptr, {Action::Fail}},
      {{"--delay", "99999999999999999999"}, nullptr, {Action::Fail}},
      {{"--delay", "25000us"}, nullptr, {Action::Fail}},
      {{"--delay="}, nullptr, {Action::Fail}},
      {{"--visual"}, nullptr, {Action::Fail}},
      {{"--fps=1"}, nullptr, {Action::Fail}},
      {{"--window=1"}, nullptr, {Action::Fail}},
      {{"-w"}, nullptr, {Action::Fail}},
      {{"--no"}, nullptr, {Action::Fail}},
      {{"--speed", "3"}, nullptr, {Action::Fail}},
  };
  for (const Case& c : cases) {
    // A null pointer must not be appended to a string, hence the replacement text, which also
    // tells an unset variable from an empty one in the message.
    ExpectLaunch(FromXScreenSaver(c.arguments, c.saverWindow), c.expected,
                 Joined(c.arguments) + " XSCREENSAVER_WINDOW=" +
                     (c.saverWindow != nullptr ? c.saverWindow : "(unset)"));
  }
}

// Looks for a part of the text only, so the wording can change as long as it names the culprit:
// the option, or the variable when the bad id came from the environment.
TEST(XScreenSaverArguments, ProblemsNameWhatWasWrong) {
  EXPECT_NE(FromXScreenSaver({"--bogus"}, nullptr).problem.find("--bogus"), std::string::npos);
  EXPECT_NE(FromXScreenSaver({"--window-id"}, nullptr).problem.find("--window-id"), std::string::npos);
  EXPECT_NE(FromXScreenSaver({}, "zz").problem.find("XSCREENSAVER_WINDOW"), std::string::npos);
  EXPECT_NE(saver::FromWindowsArguments({"/q"}).problem.find("/q"), std::string::npos);
}

// As fire-render's: one line, whatever the command line holds, quoting
// what was wrong with its control characters escaped.
TEST(XScreenSaverArguments, ProblemsAreOneLineWithControlCharactersEscaped) {
  struct Case {
    std::vector<std::string> arguments;
    const char* saverWindow;
    std::string shown;  // in the problem
  };
  // The doubled backslashes make the expected text hold a backslash and a letter where the
  // argument held one control character: a newline becomes the two characters \n. For "--fps=\n"
  // only the option's name is quoted, without its value.
  const std::vector<Case> cases{
      {{"--bo\ngus"}, nullptr, "'--bo\\ngus'"},
      {{"-\x1b[31mred"}, nullptr, "'-\\x1b[31mred'"},
      {{"--root", "ex\rtra\t"}, nullptr, "'ex\\rtra\\t'"},
      {{"--window-id", "12\n34"}, nullptr, "'12\\n34'"},
      {{"--delay", "5\x7f"}, nullptr, "'5\\x7f'"},
      {{"--fps=\n"}, nullptr, "'--fps'"},
      {{"-w"}, nullptr, "'-w' is ambiguous"},
      {{}, "0x1\n2", "'0x1\\n2'"},
  };
  for (const Case& c : cases) {
    const saver::Launch launch = FromXScreenSaver(c.arguments, c.saverWindow);
    ASSERT_EQ(launch.action, Action::Fail) << Joined(c.arguments);
    EXPECT_NE(launch.problem.find(c.shown), std::string::npos) << launch.problem;
    for (const char ch : launch.problem) {
      // Where char is signed, a byte such as 0xC3 would be negative and fail the comparison with
      // 0x20, although it is no control character.
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << "control character " << int{byte} << " in " << launch.problem;
    }
  }
  // The same promise for the Windows arguments: a bad switch, a bad handle as its own argument and
  // one joined by a colon.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"/\n"}, {"/p", "1\n"}, {"/c:\x01"}}) {
    const saver::Launch launch = saver::FromWindowsArguments(arguments);
    ASSERT_EQ(launch.action, Action::Fail) << Joined(arguments);
    // These inputs hold no control characters but the two searched for here.
    EXPECT_EQ(launch.problem.find_first_of("\n\x01"), std::string::npos) << launch.problem;
  }
}

// Rounds to the nearest millisecond, halves upwards: 1499 gives 1 and 1500 gives 2. 499 would
// round to 0 and is raised to 1. The last case is the largest delay the command line takes:
// 2147483.647 ms becomes 2147484.
TEST(Timer1Interval, IsTheDelayInWholeMillisecondsAndNeverZero) {
  struct Case {
    std::uint32_t delay;
    unsigned interval;
  };
  for (const Case& c : {Case{25000, 25}, Case{0, 1}, Case{499, 1}, Case{500, 1}, Case{1499, 1}, Case{1500, 2},
                        Case{10000, 10}, Case{24499, 24}, Case{24500, 25}, Case{100000, 100},
                        Case{2147483647, 2147484}}) {
    EXPECT_EQ(saver::Timer1Interval(c.delay), c.interval) << c.delay;
  }
}

TEST(XScreenSaverArguments, VersionIsTheProgramAndTheProjectsVersionOnOneLine) {
  // The version macro has to be a string literal, since it is joined to its neighbours at compile
  // time. The newline belongs to the returned text.
  EXPECT_EQ(saver::XScreenSaverVersion(), "fire-saver " FIRE_PROJECT_VERSION "\n");
}

TEST(ParseWindowId, TakesDecimalOrHexWithin32Bits) {
  // The result is an optional, and an empty one compares unequal to any number, so a refused id
  // fails the check without being read.
  EXPECT_EQ(saver::ParseWindowId("12345"), 12345u);
  EXPECT_EQ(saver::ParseWindowId("0x3039"), 12345u);
  EXPECT_EQ(saver::ParseWindowId("0XfFfFfFfF"), 0xFFFFFFFFu);
  EXPECT_EQ(saver::ParseWindowId("4294967295"), 0xFFFFFFFFu);
  // A leading zero is decimal, not octal.
  EXPECT_EQ(saver::ParseWindowId("010"), 10u);
  // Besides malformed text and zero, these are numbers that would look valid after wrapping.
  // 8589934593 is 2^33 + 1 and would become 1 in 32 bits; 18446744073709551617 is 2^64 + 1 and
  // would become 1 even in 64. The last one, 2^36 + 1, has leading zeros.
  for (const char* bad : {"", "0", "0x0", "0x", "x12", "12 ", " 12", "+12", "1e3", "4294967296", "0x1ffffffff",
                          "8589934593", "42949672950", "18446744073709551616", "18446744073709551617",
                          "99999999999999999999", "0x10000000000000001", "0x00000001000000001"}) {
    EXPECT_FALSE(saver::ParseWindowId(bad).has_value()) << "'" << bad << "'";
  }
}

}  // namespace
