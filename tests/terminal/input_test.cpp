// What the terminal sends, as the form's events; the double-click rule; the
// runtime's own options.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal/double_click.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/process_arguments.h"

namespace {

using platform::terminal::InputDecoder;
using platform::terminal::InputEvent;
using Kind = InputEvent::Kind;

// An event's fields run kind, key, button, column, row, so a key event leaves the last three at
// zero and a mouse event leaves the key at zero.
InputEvent Key(int key) { return {Kind::Key, key, 0, 0, 0}; }
// `column` and `row` count from 0, while a terminal's report counts from 1: the bytes "10;5" are
// expected here as 9, 4.
InputEvent Mouse(Kind kind, int button, int column, int row) { return {kind, 0, button, column, row}; }

// Each call has its own decoder, so no half-read sequence passes from one case to the next. It
// never calls Timeout, so bytes ending in a lone escape would give no event for it.
std::vector<InputEvent> Decode(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(bytes, events);
  return events;
}

}  // namespace

namespace platform::terminal {
// Stands in InputEvent's own namespace because googletest finds it by argument-dependent lookup;
// in the unnamed namespace above it would not be found.
void PrintTo(const InputEvent& e, std::ostream* out) {
  *out << "{kind " << static_cast<int>(e.kind) << " key " << e.key << " button " << e.button << " at " << e.column
       << "," << e.row << "}";
}
}  // namespace platform::terminal

namespace {

// Keys are expected as virtual-key codes, such as 0x26 for up. In a mouse report the first number
// holds the button with flag bits added: 4 for shift, 32 for motion, 64 for the wheel. So 4 is
// still button 0, and 65 is wheel direction 1. The last letter tells a press (M) from a release
// (m).
TEST(InputDecoder, KeysAndMouseReportsAsATerminalSendsThem) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> events;
  } cases[] = {
      {"letters as capitals", "aZ", {Key('A'), Key('Z')}},
      {"digits and space", "7 ", {Key('7'), Key(0x20)}},
      {"return, tab, backspace", "\r\t\x7f", {Key(0x0D), Key(0x09), Key(0x08)}},
      {"backspace as ^H", "\x08", {Key(0x08)}},
      {"ctrl+a and ctrl+z as their letters", "\x01\x1a", {Key('A'), Key('Z')}},
      {"ctrl+c closes", "\x03", {InputEvent{Kind::Close, 0, 0, 0, 0}}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Key(0x26), Key(0x28), Key(0x27), Key(0x25)}},
      {"application-mode arrow and F1", "\x1bOA\x1bOP", {Key(0x26), Key(0x70)}},
      {"page up, delete, F5, F12", "\x1b[5~\x1b[3~\x1b[15~\x1b[24~", {Key(0x21), Key(0x2E), Key(0x74), Key(0x7B)}},
      {"modified arrow", "\x1b[1;5C", {Key(0x27)}},
      {"left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m",
       {Mouse(Kind::MousePress, 0, 9, 4), Mouse(Kind::MouseRelease, 0, 9, 4)}},
      {"right button, large coordinates", "\x1b[<2;300;120M", {Mouse(Kind::MousePress, 2, 299, 119)}},
      {"shift+left is the left button", "\x1b[<4;1;1M", {Mouse(Kind::MousePress, 0, 0, 0)}},
      {"wheel up and down", "\x1b[<64;3;4M\x1b[<65;3;4M", {Mouse(Kind::Wheel, 0, 2, 3), Mouse(Kind::Wheel, 1, 2, 3)}},
      {"motion is no event", "\x1b[<32;3;4M", {}},
      {"a wheel report ending in m is no second turn", "\x1b[<64;3;4M\x1b[<64;3;4m", {Mouse(Kind::Wheel, 0, 2, 3)}},
      {"alt+x is x", "\x1b" "x", {Key('X')}},
      {"a character beyond ASCII is one key", "\xC3\xA9", {Key(0)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.events) << c.name;
}

// The report has ten bytes, so it is cut at nine places. A cut after the first byte leaves a lone
// escape, which must not count as the Escape key while more may follow.
TEST(InputDecoder, ASequenceSplitAcrossReadsIsOneEvent) {
  const std::string report = "\x1b[<0;12;7M";
  for (std::size_t cut = 1; cut < report.size(); ++cut) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    decoder.Feed(report.substr(0, cut), events);
    EXPECT_TRUE(events.empty()) << cut;
    decoder.Feed(report.substr(cut), events);
    EXPECT_EQ(events, std::vector<InputEvent>{Mouse(Kind::MousePress, 0, 11, 6)}) << cut;
  }
}

// An escape byte also begins every arrow key and mouse report, so Feed alone cannot decide. It
// holds the byte, Pending says so, and Timeout turns it into the key.
TEST(InputDecoder, ALoneEscapeIsTheEscapeKeyOnceNothingFollows) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed("\x1b", events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Timeout(events);
  EXPECT_EQ(events, std::vector<InputEvent>{Key(0x1B)});
  EXPECT_FALSE(decoder.Pending());
}

TEST(DoubleClick, SecondPressNearAndSoonOnlyAndAThirdStartsOver) {
  using platform::terminal::DoubleClick;
  // Times are passed in rather than read from the clock, so the limit is tested to the millisecond
  // without waiting.
  const auto t0 = DoubleClick::Clock::time_point{} + std::chrono::hours(1);
  using std::chrono::milliseconds;
  // The second press may be one cell off in each direction, diagonals included, and up to and
  // including 500 ms later.
  const struct {
    const char* name;
    int column, row;
    milliseconds after;  // since the first press
    bool second;
  } cases[] = {
      {"same cell, soon", 5, 5, milliseconds(200), true},
      {"neighbouring cell", 6, 4, milliseconds(200), true},
      {"two cells away", 7, 5, milliseconds(200), false},
      {"two cells to the left", 3, 5, milliseconds(200), false},
      {"two rows up", 5, 3, milliseconds(200), false},
      {"too late", 5, 5, milliseconds(501), false},
      {"at the limit", 5, 5, milliseconds(500), true},
  };
  for (const auto& c : cases) {
    // A new rule for each case, as a press left over from the case before could pair with this
    // one's first.
    DoubleClick rule;
    EXPECT_FALSE(rule.Press(5, 5, t0)) << c.name;
    EXPECT_EQ(rule.Press(c.column, c.row, t0 + c.after), c.second) << c.name;
  }
  // The third press is as near and as soon as the second, yet gives false: a completed pair is
  // forgotten. The fourth then pairs with the third.
  DoubleClick rule;
  EXPECT_FALSE(rule.Press(1, 1, t0));
  EXPECT_TRUE(rule.Press(1, 1, t0 + milliseconds(100)));
  EXPECT_FALSE(rule.Press(1, 1, t0 + milliseconds(200)));
  EXPECT_TRUE(rule.Press(1, 1, t0 + milliseconds(300)));
}

TEST(RuntimeOptions, OneOrTwoDashesAndOtherArgumentsLeftAlone) {
  using platform::terminal::ReadRuntimeOptions;
  // Options match as whole words, so "--term" and "--terminals" set nothing. An unknown option
  // does not swallow the word after it: "--terminal" still counts behind "--root".
  const struct {
    std::vector<std::string> arguments;
    bool terminal, help, version;
  } cases[] = {
      {{}, false, false, false},
      {{"--terminal"}, true, false, false},
      {{"-terminal"}, true, false, false},
      {{"--help"}, false, true, false},
      {{"-version"}, false, false, true},
      {{"--root", "--terminal", "extra"}, true, false, false},
      {{"--terminals", "terminal", "--term"}, false, false, false},
  };
  for (const auto& c : cases) {
    const auto options = ReadRuntimeOptions(c.arguments);
    EXPECT_EQ(options.terminal, c.terminal) << testing::PrintToString(c.arguments);
    EXPECT_EQ(options.help, c.help) << testing::PrintToString(c.arguments);
    EXPECT_EQ(options.version, c.version) << testing::PrintToString(c.arguments);
  }
}

TEST(RuntimeOptions, TheProcessArgumentsAreThisTestsOwn) {
  // As the kernel holds them: NUL-terminated, the program's name first.
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> expected;
  // Splitting at NUL gives one word for each argument, spaces and empty arguments included.
  for (std::string word; std::getline(file, word, '\0');) expected.push_back(word);
  // Must come before the erase, which is undefined on an empty vector.
  ASSERT_FALSE(expected.empty());
  expected.erase(expected.begin());
  EXPECT_EQ(platform::terminal::ProcessArguments(), expected);
}

}  // namespace
