// Fire, Emberlux_ and the saver with --terminal, on a pseudo-terminal read
// by libvterm: the cells against fire-render's frames, the caption bar and
// title, the mouse and keys as a terminal sends them, every way of ending
// (each leaving the terminal as it was), a terminal that reads slowly, one
// that is resized, one that goes away; and --help and --version.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_terminal.h"
#include "support/shown_frames.h"

namespace terminal_test {
namespace {

// Limits for waiting, not fixed delays: kStart for frames, also later in a run, and for a program
// that ends while starting; kEnd for what follows input, a signal or a hangup.
constexpr auto kStart = 15s;
constexpr auto kEnd = 10s;
constexpr const char* kTrueColour = "truecolor";

// `name` is also what the program calls itself in its version line and error messages, so it must
// match them to the letter. `variant` chooses which of fire-render's pictures the cells are
// compared with.
struct ProgramCase {
  const char* name;
  const char* executable;
  Variant variant;
  const char* firstCaption;
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

const ProgramCase kFire{"Fire", FIRE_EXECUTABLE, Variant::Fire, "\xE7\x81\xAB\xE7\x84\xB0"};
const ProgramCase kEmberlux{"Emberlux_", EMBERLUX_EXECUTABLE, Variant::Emberlux, "Emberlux Press key to quit"};

// `colorterm` may be nullptr, for a terminal that does not announce true colour. The programs are
// then expected to use the 256-colour palette.
Launch InTerminal(const char* executable, const char* colorterm, int columns = 80, int rows = 24) {
  Launch launch;
  launch.argv = {executable, "--terminal"};
  // No display: the terminal is all there is.
  launch.environment = {{"COLORTERM", colorterm}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
  launch.columns = columns;
  launch.rows = rows;
  return launch;
}

// An upper bound on the frames drawn since `start`, at one every 25 ms, with a tenth and five more
// to spare. After 2 s that is 80 + 8 + 5 = 93. `start` must be taken no later than the fire's own
// start, or the bound can fall short of the frame on the screen.
int MostFramesSince(Clock::time_point start) {
  const auto frames = static_cast<int>((Clock::now() - start) / 25ms);
  return frames + frames / 10 + 5;
}

// Empty text is not a number, so a bar that lost its caption fails instead of passing.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The terminal as the program found it: main screen, cursor shown, no mouse
// reports, default colours, the title pushed and popped once, line settings
// cooked again.
testing::AssertionResult Restored(const PtyTerminal& terminal) {
  // The checks run one after another and the first that fails is reported, so a later fault may
  // stay hidden until an earlier one is gone.
  const termios settings = terminal.LineSettings();
  if (terminal.AltScreen()) return testing::AssertionFailure() << "still on the alternate screen";
  if (!terminal.CursorVisible()) return testing::AssertionFailure() << "the cursor is hidden";
  if (terminal.MouseMode() != 0) return testing::AssertionFailure() << "mouse mode " << terminal.MouseMode();
  if (!terminal.PenIsDefault()) return testing::AssertionFailure() << "colours not reset";
  // The counts must be exactly one, not merely equal: none and none would mean that the title was
  // never saved, and a second pop would take a title that the program did not push.
  if (terminal.TitlePushes() != 1 || terminal.TitlePops() != 1) {
    return testing::AssertionFailure() << "title saved " << terminal.TitlePushes() << " and restored "
                                       << terminal.TitlePops() << " times";
  }
  // Raw mode turns off line editing, echo and the signal keys. One of the three still off is
  // enough to fail.
  if ((settings.c_lflag & ICANON) == 0 || (settings.c_lflag & ECHO) == 0 || (settings.c_lflag & ISIG) == 0) {
    return testing::AssertionFailure() << "line settings still raw";
  }
  return testing::AssertionSuccess();
}

// The cells below the bar show a frame of the variant at the field's size,
// and that frame is fire-render's for the seed and frame count found.
testing::AssertionResult ShowsFireRendersFrame(PtyTerminal& terminal, Variant variant, int width, int height,
                                               int firstRow, std::uint32_t secondsBefore, Clock::time_point start,
                                               Colours colours, Match* found = nullptr) {
  // The program's seed and frame number are not known, so they are searched for. Each round waits
  // for a frame, reads the cells and tries every seed in the range with frames up to the bound; a
  // round without a match is followed by another until the deadline.
  std::optional<Match> match;
  ShownCells shown;
  const auto deadline = Clock::now() + 10s;
  while (!match && Clock::now() < deadline) {
    // The result is not checked: if no frame comes in time, the cells already on the screen are
    // still compared.
    terminal.WaitForFrames(1, 2s);
    shown = ShownCells::Read(terminal, firstRow);
    // The range ends at the present second, so a fire that started again during the wait is
    // covered too.
    match = FindFrame(shown, variant, width, height, SeedsBetween(secondsBefore, SecondsNow()), MostFramesSince(start),
                      colours);
  }
  if (!match) return testing::AssertionFailure() << "the cells show none of the frames";
  // The match only names a seed and a frame. The cells from that same round are now compared with
  // what fire-render gives for them, and any difference is put into words for the failure message.
  const std::string difference =
      Difference(shown, FireRenderFrame(variant, width, height, match->seed, match->frame), width, height, colours);
  if (!difference.empty()) return testing::AssertionFailure() << "against fire-render's frame: " << difference;
  // Written on success only, so callers assert the result before they read their Match.
  if (found != nullptr) *found = *match;
  return testing::AssertionSuccess() << "seed " << match->seed << " frame " << match->frame;
}

// Pairs what the environment says with how cells are compared: exact RGB values, or entries of the
// 256-colour palette.
struct ColourCase {
  const char* colorterm;
  Colours colours;
};

class ProgramCells : public testing::TestWithParam<std::tuple<ProgramCase, ColourCase>> {};

TEST_P(ProgramCells, ShowFireRendersFrameAndTheCaptionAsTheTitleBarWould) {
  const auto& [program, colour] = GetParam();
  // Both times are taken before the launch because they bound the search: the seed cannot be older
  // than `before`, nor the frames more than `start` allows.
  const std::uint32_t before = SecondsNow();
  const auto start = Clock::now();
  PtyTerminal terminal(InTerminal(program.executable, colour.colorterm));
  ASSERT_TRUE(terminal.WaitForFrames(3, kStart)) << terminal.Errors();
  // 80 x 24 cells below a bar: 80 x 46 pixels.
  EXPECT_TRUE(ShowsFireRendersFrame(terminal, program.variant, 80, 46, 1, before, start, colour.colours));
  // The bar: the start text, then the milliseconds; the title follows it.
  const auto& bars = terminal.BarAfterEachFrame();
  // An assertion, because front and back below need two separate entries: with one, the same bar
  // would have to be both the start text and a number.
  ASSERT_GE(bars.size(), 2u);
  EXPECT_EQ(bars.front(), std::string(" ") + program.firstCaption);
  // The bar puts one space before the caption and the title has none, so " 16" is compared as
  // "16". The test for empty is needed because substr(1) throws on an empty string.
  const std::string last = bars.back().substr(bars.back().empty() ? 0 : 1);
  EXPECT_TRUE(AllDigits(last)) << bars.back();
  EXPECT_EQ(terminal.Title(), last);
  EXPECT_TRUE(terminal.AltScreen());
  EXPECT_FALSE(terminal.CursorVisible());
  EXPECT_NE(terminal.MouseMode(), 0);
}

// Two programs by three colour settings make six tests, with names such as Fire_24bit and
// Emberlux_Palette256.
INSTANTIATE_TEST_SUITE_P(
    Terminal, ProgramCells,
    testing::Combine(testing::Values(kFire, kEmberlux),
                     testing::Values(ColourCase{kTrueColour, Colours::Exact}, ColourCase{"24bit", Colours::Exact},
                                     ColourCase{nullptr, Colours::Palette})),
    [](const auto& param) {
      // The name is built by hand because a null `colorterm` cannot be appended to a string, and
      // because the program's own trailing underscore would double the one added here.
      const ColourCase& c = std::get<1>(param.param);
      return std::string(std::get<0>(param.param).name == std::string("Fire") ? "Fire" : "Emberlux") + "_" +
             (c.colorterm == nullptr ? "Palette256" : c.colorterm);
    });

// The mouse as a terminal reports it (SGR 1006), cells counted from 1.
std::string Press(int column, int row) { return "\x1b[<0;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + "M"; }
// Differs from a press only in its last letter, m for M: Release(10, 0) ends in "11;1m".
std::string Release(int column, int row) {
  return "\x1b[<0;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + "m";
}

// `ends` tells whether the input must close the program with status 0 or leave it running.
struct InputCase {
  const char* name;
  const char* executable;
  std::string input;
  bool ends;
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class Input : public testing::TestWithParam<InputCase> {};

TEST_P(Input, EndsTheProgramExactlyAsInAWindow) {
  const InputCase& c = GetParam();
  PtyTerminal terminal(InTerminal(c.executable, kTrueColour));
  ASSERT_TRUE(terminal.WaitForFrames(2, kStart)) << terminal.Errors();
  // The whole input goes out at once, so the two clicks of a double click arrive well within its
  // time limit.
  terminal.Send(c.input);
  if (c.ends) {
    const auto status = terminal.WaitForExit(kEnd);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
    EXPECT_TRUE(Restored(terminal));
  } else {
    // Longer than the double-click time, and frames still coming.
    EXPECT_TRUE(terminal.WaitForFrames(30, kStart));
    // The 30 frames before this take about 750 ms at 25 ms each, past the 500 ms of a double
    // click. A short wait is then enough to see that no exit is under way.
    EXPECT_FALSE(terminal.WaitForExit(100ms).has_value()) << "it ended";
  }
}

// Row 0 is the caption bar and does not belong to the form. Fire ends on two clicks below it,
// Emberlux_ on one whose press and release are both below it. The saver has no bar and ends on a
// key, a press or a turn of the wheel.
INSTANTIATE_TEST_SUITE_P(
    Terminal, Input,
    testing::Values(
        InputCase{"FireDoubleClick", FIRE_EXECUTABLE, Press(10, 10) + Release(10, 10) + Press(10, 10) + Release(10, 10), true},
        InputCase{"FireSingleClick", FIRE_EXECUTABLE, Press(10, 10) + Release(10, 10), false},
        InputCase{"FireDoubleClickOnTheBar", FIRE_EXECUTABLE, Press(10, 0) + Release(10, 0) + Press(10, 0) + Release(10, 0), false},
        InputCase{"FireKeys", FIRE_EXECUTABLE, "q\x1b[A\r", false},
        InputCase{"EmberluxClick", EMBERLUX_EXECUTABLE, Press(40, 20) + Release(40, 20), true},
        InputCase{"EmberluxClickOnTheBar", EMBERLUX_EXECUTABLE, Press(40, 0) + Release(40, 0), false},
        InputCase{"EmberluxPressReleasedOnTheBar", EMBERLUX_EXECUTABLE, Press(40, 5) + Release(40, 0), false},
        InputCase{"EmberluxKeys", EMBERLUX_EXECUTABLE, "x ", false},
        InputCase{"SaverKey", SAVER_EXECUTABLE, "x", true},
        InputCase{"SaverClick", SAVER_EXECUTABLE, Press(3, 3), true},
        InputCase{"SaverWheel", SAVER_EXECUTABLE, "\x1b[<65;3;3M", true},
        InputCase{"SaverArrow", SAVER_EXECUTABLE, "\x1b[B", true}),
    [](const auto& param) { return param.param.name; });

// The key host writes one decimal code a line, so the test sees what KeyDown gets after the
// decoder and the event loop have done their part.
TEST(Keys, ReachKeyDownAsVirtualKeyCodes) {
  PtyTerminal terminal(InTerminal(KEY_HOST_EXECUTABLE, kTrueColour));
  ASSERT_TRUE(terminal.WaitForFrames(1, kStart)) << terminal.Errors();
  // a, up, Return, F5, then a lone Escape (known as one once nothing follows).
  terminal.Send("a\x1b[A\r\x1b[15~\x1b");
  // The first five lines are 3 + 3 + 3 + 4 + 3 = 16 bytes; at 15 the Escape's "27" is there and at
  // most its newline is missing. The "q" must wait for this: sent straight after the escape byte,
  // the two would be read as alt+q, a single key.
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Errors().size() >= 15; }, kEnd)) << terminal.Errors();
  terminal.Send("q");
  const auto status = terminal.WaitForExit(kEnd);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  // The host writes a code before it looks for Q, so the key that ends it is listed as well, as
  // 81.
  EXPECT_EQ(terminal.Errors(), "65\n38\n13\n116\n27\n81\n");
  EXPECT_TRUE(Restored(terminal));
}

// `input` is sent only when `signal` is 0; the signal cases leave it empty.
struct EndingCase {
  const char* name;
  const char* executable;
  int signal;  // 0: send `input` instead
  const char* input;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class Ending : public testing::TestWithParam<EndingCase> {};

TEST_P(Ending, IsCleanAndPutsTheTerminalBack) {
  const EndingCase& c = GetParam();
  PtyTerminal terminal(InTerminal(c.executable, kTrueColour));
  ASSERT_TRUE(terminal.WaitForFrames(2, kStart)) << terminal.Errors();
  if (c.signal != 0) {
    kill(terminal.Pid(), c.signal);
  } else {
    terminal.Send(c.input);
  }
  const auto status = terminal.WaitForExit(kEnd);
  ASSERT_TRUE(status.has_value()) << "still running";
  // `exited` excludes death by the signal itself: the program has to catch it, leave its loop and
  // return 0, or the terminal would not be put back.
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_TRUE(Restored(terminal));
  EXPECT_EQ(terminal.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminal, Ending,
                         testing::Values(EndingCase{"FireCtrlC", FIRE_EXECUTABLE, 0, "\x03"},
                                         EndingCase{"FireSigint", FIRE_EXECUTABLE, SIGINT, ""},
                                         EndingCase{"FireSigterm", FIRE_EXECUTABLE, SIGTERM, ""},
                                         EndingCase{"FireSighup", FIRE_EXECUTABLE, SIGHUP, ""},
                                         EndingCase{"EmberluxCtrlC", EMBERLUX_EXECUTABLE, 0, "\x03"},
                                         EndingCase{"EmberluxSigterm", EMBERLUX_EXECUTABLE, SIGTERM, ""},
                                         EndingCase{"SaverSigterm", SAVER_EXECUTABLE, SIGTERM, ""}),
                         [](const auto& param) { return param.param.name; });

#if defined(EMBERLUX_FAILING_STARTUP_EXECUTABLE)
TEST(MessageBox, IsOneLineOnStandardErrorAfterTheTerminalIsPutBack) {
  // Emberlux_ on a GDI+ that cannot start: its message box, then its end.
  PtyTerminal terminal(InTerminal(EMBERLUX_FAILING_STARTUP_EXECUTABLE, kTrueColour));
  // Waits with the start's limit, since this program ends by itself without being sent anything.
  const auto status = terminal.WaitForExit(kStart);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_EQ(terminal.Errors(), "emberlux_failing_startup: Error loading GDI+!\n");
  // Restored also wants the title saved once, so the terminal had already been taken over when the
  // start failed.
  EXPECT_TRUE(Restored(terminal));
}

TEST(MessageBox, CanBeReadOnTheTerminalOnceItIsPutBack) {
  Launch launch = InTerminal(EMBERLUX_FAILING_STARTUP_EXECUTABLE, kTrueColour);
  // Standard error goes to the terminal itself here, as for someone running the program by hand,
  // instead of being kept apart for Errors().
  launch.errorsOnTerminal = true;
  PtyTerminal terminal(launch);
  ASSERT_TRUE(terminal.WaitForExit(kStart).has_value()) << "still running";
  // On the main screen, not on the alternate one that was left.
  EXPECT_FALSE(terminal.AltScreen());
  // A message written before the switch back would have vanished with the alternate screen, and
  // row 0 would not show it.
  EXPECT_EQ(terminal.RowText(0), "emberlux_failing_startup: Error loading GDI+!");
}
#endif

TEST(TerminalGoneAway, EndsTheProgramWithOneLineOnStandardError) {
  // SIGHUP ignored, as under nohup: the failed write is what ends it.
  Launch launch = InTerminal(FIRE_EXECUTABLE, kTrueColour);
  launch.ignoreHangup = true;
  PtyTerminal terminal(launch);
  ASSERT_TRUE(terminal.WaitForFrames(2, kStart)) << terminal.Errors();
  terminal.Hangup();
  const auto status = terminal.WaitForExit(kEnd);
  ASSERT_TRUE(status.has_value()) << "still running without its terminal";
  // Losing the terminal is an error and gives status 1, unlike the signals and keys above, which
  // end the program with 0.
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  const std::string errors = terminal.Errors();
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix. The system's reason after it is left open.
  EXPECT_EQ(errors.rfind("Fire: the terminal went away: ", 0), 0u) << errors;
  // One newline in all: the failed write is reported once, not again for each later frame.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// A signal ignored when the program starts (nohup's SIGHUP) stays ignored:
// the program draws on, and Ctrl+C still ends it.
TEST(TerminalGoneAway, HangupIgnoredOnEntryStaysIgnored) {
  Launch launch = InTerminal(FIRE_EXECUTABLE, kTrueColour);
  launch.ignoreHangup = true;
  PtyTerminal terminal(launch);
  ASSERT_TRUE(terminal.WaitForFrames(2, kStart)) << terminal.Errors();
  // Only the signal is sent and the terminal stays open, so no write fails and the frames that
  // follow show that the signal was ignored.
  kill(terminal.Pid(), SIGHUP);
  EXPECT_TRUE(terminal.WaitForFrames(3, kStart)) << "no frames after SIGHUP: " << terminal.Errors();
  terminal.Send("\x03");
  const auto status = terminal.WaitForExit(kEnd);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_TRUE(Restored(terminal));
}

TEST(TerminalGoneAway, HangupEndsItCleanly) {
  PtyTerminal terminal(InTerminal(FIRE_EXECUTABLE, kTrueColour));
  ASSERT_TRUE(terminal.WaitForFrames(2, kStart)) << terminal.Errors();
  terminal.Hangup();
  const auto status = terminal.WaitForExit(kEnd);
  ASSERT_TRUE(status.has_value()) << "still running without its terminal";
  // The status is left open, because the hangup brings both a SIGHUP, which ends the program with
  // 0, and failing writes, which end it with 1. Only a death by signal is ruled out.
  EXPECT_TRUE(status->exited) << status->Describe();
}

TEST(SlowReader, SkipsFramesWithFlatMemoryAndShowsTheLatestAfter) {
  const std::uint32_t before = SecondsNow();
  const auto start = Clock::now();
  // A large terminal makes each frame costly: 200 x 60 cells are 200 x 118 pixels below the bar.
  PtyTerminal terminal(InTerminal(FIRE_EXECUTABLE, kTrueColour, 200, 60));
  ASSERT_TRUE(terminal.WaitForFrames(3, kStart)) << terminal.Errors();
  Match first;
  ASSERT_TRUE(ShowsFireRendersFrame(terminal, Variant::Fire, 200, 118, 1, before, start, Colours::Exact, &first));
  terminal.SetPaused(true);
  // The first half second lets the terminal's buffers fill, so that the two readings compare a
  // program that is already held up.
  terminal.Pump(500ms);
  const long earlyKiB = terminal.ResidentKiB();
  terminal.Pump(2500ms);
  const long lateKiB = terminal.ResidentKiB();
  // A queue of frames would show here: 2.5 s are 100 frames of 11,800 cells, more than 1 MB even
  // at a single byte a cell.
  EXPECT_LT(lateKiB - earlyKiB, 256) << earlyKiB << " KiB, then " << lateKiB << " KiB";
  terminal.SetPaused(false);
  Match after;
  // `before` and `start` are still those of the launch, so the bound on the frame number grows
  // with the pause and the search reaches the frames drawn during it.
  ASSERT_TRUE(ShowsFireRendersFrame(terminal, Variant::Fire, 200, 118, 1, before, start, Colours::Exact, &after));
  // About 120 frames ran in the pause: the terminal skipped to them, not
  // through a queue of old ones.
  EXPECT_GT(after.frame, first.frame + 40) << first.frame << " then " << after.frame;
}

TEST(Resize, FireKeepsItsFieldAndShowsWhatFits) {
  const std::uint32_t before = SecondsNow();
  const auto start = Clock::now();
  PtyTerminal terminal(InTerminal(FIRE_EXECUTABLE, kTrueColour));
  ASSERT_TRUE(terminal.WaitForFrames(2, kStart)) << terminal.Errors();
  // Smaller, larger, then the first size again. At each, the frame looked for is still the 80 x 46
  // one from the launch; at 50 x 15 the 14 rows below the bar have room for only 50 x 28 of its
  // pixels.
  for (const auto& [columns, rows] : {std::pair{50, 15}, std::pair{100, 30}, std::pair{80, 24}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    terminal.Resize(columns, rows);
    terminal.WaitForFrames(3, kStart);
    EXPECT_TRUE(ShowsFireRendersFrame(terminal, Variant::Fire, 80, 46, 1, before, start, Colours::Exact));
    const std::string bar = terminal.RowText(0);
    EXPECT_TRUE(AllDigits(bar.substr(1))) << bar;
  }
}

TEST(Resize, TheSaverStartsItsFireAgainAtTheNewSize) {
  PtyTerminal terminal(InTerminal(SAVER_EXECUTABLE, kTrueColour));
  ASSERT_TRUE(terminal.WaitForFrames(2, kStart)) << terminal.Errors();
  // Taken after the first frames here, so the check below moves both back two seconds to take in
  // the launch.
  std::uint32_t before = SecondsNow();
  auto start = Clock::now();
  // The whole terminal, no bar: 80 x 48 pixels.
  EXPECT_TRUE(ShowsFireRendersFrame(terminal, Variant::Fire, 80, 48, 0, before - 2, start - 2s, Colours::Exact));
  // Taken anew just before the resize: the new fire has its own seed and counts its frames from
  // the start. With two pixels to a cell and no bar, 50 x 15 cells make 50 x 30.
  before = SecondsNow();
  start = Clock::now();
  terminal.Resize(50, 15);
  terminal.WaitForFrames(3, kStart);
  EXPECT_TRUE(ShowsFireRendersFrame(terminal, Variant::Fire, 50, 30, 0, before, start, Colours::Exact));
}

// A child with standard output on `out` (or closed, for -1), and its
// standard error captured; its status and both texts.
struct Result {
  // Stays -1 when the pipes cannot be made. A child ended by a signal gives 128 plus its number,
  // so SIGTERM would be 143.
  int status = -1;
  std::string out;
  std::string err;
};

// With `out` at -1 standard output goes into a pipe and is returned as text; a descriptor of 0 or
// more takes its place, and `out` in the result stays empty. `closedOut` overrides both and starts
// the program with no standard output.
Result RunPlain(const std::vector<std::string>& argv, int out, bool closedOut = false) {
  int outPipe[2];
  int errPipe[2];
  // The pipe ends close themselves at exec, so the program holds only the copies that dup2 makes
  // as 1 and 2, which do not inherit the flag.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
  // execv wants writable pointers ending in a null one. `copy` owns the characters they point to,
  // so it must live until the call and must not change once they are taken.
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (closedOut) {
      close(1);
    } else {
      dup2(out >= 0 ? out : outPipe[1], 1);
    }
    dup2(errPipe[1], 2);
    execv(args[0], args.data());
    // Reached only when exec fails. _exit leaves without running the test process's exit handlers
    // or flushing its buffers a second time from the child.
    _exit(127);
  }
  // The parent must drop its write ends, or the reads below would never see the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  Result result;
  char buffer[4096];
  for (ssize_t got; (got = read(outPipe[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<std::size_t>(got));
  for (ssize_t got; (got = read(errPipe[0], buffer, sizeof buffer)) > 0;) result.err.append(buffer, static_cast<std::size_t>(got));
  close(outPipe[0]);
  close(errPipe[0]);
  int raw = 0;
  // Both pipes have reached their end by now, so this only collects the status and leaves no
  // zombie.
  waitpid(pid, &raw, 0);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return result;
}

class HelpAndVersion : public testing::TestWithParam<ProgramCase> {};

TEST_P(HelpAndVersion, PrintWithoutADisplay) {
  const ProgramCase& program = GetParam();
  const Result help = RunPlain({program.executable, "--help"}, -1);
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.out.rfind(std::string("Usage: ") + program.name + " [--terminal]\n", 0), 0u) << help.out;
  for (const char* option : {"--terminal", "--help", "--version"}) {
    // The two spaces before and the one after pick out the option's own line: "[--terminal]" in
    // the usage line does not match.
    EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
  EXPECT_EQ(help.err, "");
  for (const char* spelling : {"--version", "-version"}) {
    const Result version = RunPlain({program.executable, spelling}, -1);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(program.name) + " " + FIRE_VERSION + "\n");
  }
}

TEST_P(HelpAndVersion, AWriteErrorIsExitStatusOne) {
  const ProgramCase& program = GetParam();
  // With descriptor 1 closed, writing to it fails with EBADF, whose text the message must carry.
  const Result closed = RunPlain({program.executable, "--version"}, -1, true);
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, std::string(program.name) + ": write error: Bad file descriptor\n");
  // The process number keeps test runs that happen side by side out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("fire-terminal-test-" + std::to_string(getpid()));
  std::filesystem::create_directory(dir);
  const std::string full = (dir / "full").string();
  // This makes a device like Linux's /dev/full, where every write fails with ENOSPC. Creating one
  // needs privileges; without them mknod fails and this half of the test is passed over.
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    for (const char* option : {"--help", "--version"}) {
      const int fd = open(full.c_str(), O_WRONLY | O_CLOEXEC);
      const Result result = RunPlain({program.executable, option}, fd);
      close(fd);
      EXPECT_EQ(result.status, 1) << option;
      EXPECT_EQ(result.err, std::string(program.name) + ": write error: No space left on device\n") << option;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST_P(HelpAndVersion, TerminalNeedsATerminalOnStandardOutput) {
  const ProgramCase& program = GetParam();
  // Standard output is RunPlain's pipe, so the program must refuse before it sends a single
  // control sequence: the pipe has to stay empty.
  const Result result = RunPlain({program.executable, "--terminal"}, -1);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string(program.name) + ": cannot draw in the terminal: standard output is not a terminal\n");
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpAndVersion, testing::Values(kFire, kEmberlux),
                         [](const auto& param) { return std::string(param.param.name) == "Fire" ? "Fire" : "Emberlux"; });

}  // namespace
}  // namespace terminal_test
