// Both programs on Wayland, as a person meets them under a compositor (headless
// sway) at output scales 1 and 2: the window's size in points and in the
// output's pixels, its captions, its picture (one of the program's own frames
// to the bit) and which inputs end it; the same table as the X11 window tests
// (support/program_cases.h). Also a fractional scale, the compositor going
// away, SIGTERM, the start-up failure without a message box, which desktop
// the window goes to when both are named, and what the running program maps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/program_cases.h"
#include "support/program_under_test.h"
#include "support/screen_frames.h"
#include "support/sway_session.h"
#include "support/wayland_program.h"
#include "support/window_checks.h"
#include "support/written_so_far.h"
#include "support/x_display.h"
#include "support/xvfb_server.h"
#include "tests/test_account.h"

namespace {

using namespace gui_test;

struct ScaledCase {
  ProgramCase program;
  int scale;
};

void PrintTo(const ScaledCase& c, std::ostream* out) { *out << c.program.name << " at scale " << c.scale; }

std::vector<ScaledCase> ScaledCases() {
  std::vector<ScaledCase> cases;
  for (const int scale : {1, 2}) {
    for (const ProgramCase& program : ProgramCases()) cases.push_back({program, scale});
  }
  return cases;
}

std::string ScaledName(const testing::TestParamInfo<ScaledCase>& info) {
  return std::string(info.param.program.name) + "Scale" + std::to_string(info.param.scale);
}

class WaylandWindow : public NeedsSwayWithParam<ScaledCase> {};

// Every caption the program set, repeats included, from libwayland's log.
std::vector<std::string> TitlesSet(const std::string& log) {
  const std::regex request("xdg_toplevel@[0-9]+\\.set_title\\(\"([^\"]*)\"\\)");
  std::vector<std::string> titles;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), request); it != std::sregex_iterator(); ++it) {
    titles.push_back((*it)[1].str());
  }
  return titles;
}

// The compositor reports a title only when it changes, and a steady frame
// time (every frame under a millisecond reads 0) changes it once; so what
// the window shows is the start caption and then digits, and what the
// program set, frame after frame, comes from its log of requests.
TEST_P(WaylandWindow, CaptionReadsItsStartCaptionUntilTheFirstFrameThenOnlyDigits) {
  LoggedProgram logged(GetParam().program, GetParam().scale);
  WaylandProgram& program = logged.under;
  ASSERT_TRUE(program.window) << "no window";
  const std::vector<std::string> shown = program.titles.WaitForTitles(program.process.Pid(), 2, kProgramTimeout);
  ASSERT_GE(shown.size(), 2u) << testing::PrintToString(shown);
  EXPECT_EQ(shown.front(), GetParam().program.initialCaption);
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_TRUE(IsFrameTime(shown[i])) << shown[i];
  }
  std::vector<std::string> set;
  WaitUntil([&] { return (set = TitlesSet(logged.Log())).size() >= 10; }, kProgramTimeout, 20ms);
  ASSERT_GE(set.size(), 10u) << testing::PrintToString(set);
  EXPECT_EQ(set.front(), GetParam().program.initialCaption);
  for (std::size_t i = 1; i < set.size(); ++i) {
    EXPECT_TRUE(IsFrameTime(set[i])) << set[i];
  }
  EXPECT_TRUE(program.process.IsRunning());
}

// 494 x 368 points, whose pixels at scale s are 494 s x 368 s: the twips at
// 96 s dpi. The picture is one of the program's frames at that size, and it
// moves on: more different pictures come than the window has buffers.
TEST_P(WaylandWindow, PictureIsOneOfItsFramesToTheBitAtTheOutputsScale) {
  const int scale = GetParam().scale;
  WaylandProgram program(GetParam().program, scale);
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  EXPECT_TRUE(program.window->floating);
  ASSERT_EQ(program.window->content.width, kClientWidth);
  ASSERT_EQ(program.window->content.height, kClientHeight);
  const Image shot = program.Capture();
  ASSERT_EQ(shot.width, kClientWidth * scale);
  ASSERT_EQ(shot.height, kClientHeight * scale);
  EXPECT_TRUE(ShowsOneOfItsFrames([&] { return program.Capture(); }, GetParam().program.variant,
                                  kClientWidth * scale, kClientHeight * scale, program.launch, kProgramTimeout));
  EXPECT_TRUE(UnwrittenBorderIsBlack(program.Capture()));
  EXPECT_TRUE(WaitForDifferentPictures([&] { return program.Capture(); }, 4, kProgramTimeout))
      << "the picture stopped changing";
}

// What the program asks of the compositor, from libwayland's own log of the
// requests (WAYLAND_DEBUG=client): a toplevel whose minimum and maximum size
// are its size in points, whatever the scale. (sway's own resize command
// does not heed them, so the window's geometry cannot show it.)
TEST_P(WaylandWindow, AsksTheCompositorToKeepItsSizeInPoints) {
  LoggedProgram logged(GetParam().program, GetParam().scale);
  WaylandProgram& program = logged.under;
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const std::string log = logged.Log();
  const std::regex request("xdg_toplevel@[0-9]+\\.set_(min|max)_size\\(([0-9]+), ([0-9]+)\\)");
  std::map<std::string, std::string> last;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), request); it != std::sregex_iterator(); ++it) {
    last[(*it)[1]] = (*it)[2].str() + "x" + (*it)[3].str();
  }
  EXPECT_EQ(last["min"], "494x368");
  EXPECT_EQ(last["max"], "494x368");
}

// A buffer once attached is the compositor's until it releases it: the
// program must not write into it (and so not attach it) again before then.
// From libwayland's log, in order: each attach of a buffer, each release.
// A picture could not show this: the compositor reads the newest frame
// either way.
TEST_P(WaylandWindow, NeverAttachesABufferTheCompositorStillHolds) {
  LoggedProgram logged(GetParam().program, GetParam().scale);
  WaylandProgram& program = logged.under;
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  // Some frames' worth of attaches and releases.
  std::this_thread::sleep_for(500ms);
  std::istringstream log(logged.Log());
  const std::regex attach("-> wl_surface@[0-9]+\\.attach\\(wl_buffer@([0-9]+),");
  const std::regex release("^\\[[0-9. ]+\\] +wl_buffer@([0-9]+)\\.release\\(\\)");
  std::map<std::string, bool> held;
  int attaches = 0;
  int releases = 0;
  for (std::string line; std::getline(log, line);) {
    std::smatch found;
    if (std::regex_search(line, found, attach)) {
      ++attaches;
      EXPECT_FALSE(held[found[1].str()]) << "wl_buffer@" << found[1] << " attached again before its release";
      held[found[1].str()] = true;
    } else if (std::regex_search(line, found, release)) {
      ++releases;
      held[found[1].str()] = false;
    }
  }
  EXPECT_GE(attaches, 10);
  EXPECT_GE(releases, 5);
}

INSTANTIATE_TEST_SUITE_P(Programs, WaylandWindow, testing::ValuesIn(ScaledCases()), ScaledName);

// At a fractional output scale the program maps the surface's buffer onto
// the window's 494 x 368 points with a viewport whose source is the window's
// size in pixels (the points times the output's pixels per point, rounded): every buffer the program attaches must be exactly that
// large (a larger source than the buffer is a protocol error), and it draws
// on. The picture, what each present marks as changed, is the client area:
// the twips at 96 dpi times the scale the source shows (its width over 494
// points), rounded. At sway's 1.5 that is the source's size (741 x 552); at
// 1.02 the source is 504 x 376 and the client area 504 x 375, one row short
// of it. The compositor resamples the picture, so its pixels are not
// compared.
struct FractionalCase {
  ProgramCase program;
  double scale;
  const char* name;
};

void PrintTo(const FractionalCase& c, std::ostream* out) { *out << c.program.name << " at scale " << c.scale; }

class WaylandFractionalScale : public NeedsSwayWithParam<FractionalCase> {};

TEST_P(WaylandFractionalScale, BuffersAreTheViewportsSourceSizeAndThePictureTheClientArea) {
  LoggedProgram logged(GetParam().program, GetParam().scale);
  WaylandProgram& program = logged.under;
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  EXPECT_EQ(program.window->content.width, kClientWidth);
  EXPECT_EQ(program.window->content.height, kClientHeight);
  const std::string log = logged.Log();
  int sourceWidth = 0;
  int sourceHeight = 0;
  const std::regex setSource("wp_viewport@[0-9]+\\.set_source\\([0-9.]+, [0-9.]+, ([0-9]+)\\.0+, ([0-9]+)\\.0+\\)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), setSource); it != std::sregex_iterator(); ++it) {
    sourceWidth = std::stoi((*it)[1].str());
    sourceHeight = std::stoi((*it)[2].str());
  }
  ASSERT_GT(sourceWidth, 0) << "no viewport: is the scale fractional?";
  const std::string sourceSize = std::to_string(sourceWidth) + "x" + std::to_string(sourceHeight);
  const std::vector<std::string> buffers = WindowBufferSizes(log);
  for (const std::string& size : buffers) EXPECT_EQ(size, sourceSize);
  EXPECT_GE(buffers.size(), 1u);
  // 7410 x 5520 twips at 96 dpi times sourceWidth / 494.
  const double dotsPerInch = 96.0 * sourceWidth / kClientWidth;
  const std::string client = std::to_string(std::lround(7410 * dotsPerInch / 1440)) + "x" +
                             std::to_string(std::lround(5520 * dotsPerInch / 1440));
  // The program's presents: a buffer attached, then its damage.
  const std::regex damage(
      "\\.attach\\(wl_buffer@[0-9]+, 0, 0\\)\n[^\n]*\\.damage_buffer\\(0, 0, ([0-9]+), ([0-9]+)\\)");
  int presents = 0;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), damage); it != std::sregex_iterator(); ++it) {
    ++presents;
    EXPECT_EQ((*it)[1].str() + "x" + (*it)[2].str(), client) << "present " << presents;
  }
  EXPECT_GE(presents, 2);
  EXPECT_TRUE(program.process.IsRunning());
}

std::vector<FractionalCase> FractionalCases() {
  std::vector<FractionalCase> cases;
  for (const auto& [scale, name] : {std::pair{1.5, "Scale1_5"}, std::pair{1.02, "Scale1_02"}}) {
    for (const ProgramCase& program : ProgramCases()) cases.push_back({program, scale, name});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, WaylandFractionalScale, testing::ValuesIn(FractionalCases()),
                         [](const testing::TestParamInfo<FractionalCase>& param) {
                           return std::string(param.param.program.name) + param.param.name;
                         });

// Inputs, each on both programs at both scales: the ones that end a program
// end it with status 0, the others leave it running and drawing.
enum class Input { Click, DoubleClick, Close, Keys };

struct InputCase {
  const char* name;
  Input input;
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class WaylandInput : public NeedsSwayWithParam<std::tuple<ScaledCase, InputCase>> {};

bool Ends(const ProgramCase& program, Input input) {
  switch (input) {
    case Input::Click: return program.ending == Ending::Click;
    case Input::DoubleClick: return true;  // its first click, or the double-click
    case Input::Close: return true;  // what the compositor asks, like Alt+F4 on Windows
    case Input::Keys: return false;
  }
  return false;
}

TEST_P(WaylandInput, EndsTheProgramOnlyWhereItShould) {
  const auto& [scaled, input] = GetParam();
  WaylandProgram program(scaled.program, scaled.scale);
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  switch (input.input) {
    case Input::Click: ASSERT_TRUE(program.session.ClickAt(program.InsideX(), program.InsideY())); break;
    case Input::DoubleClick: ASSERT_TRUE(program.session.DoubleClickAt(program.InsideX(), program.InsideY())); break;
    case Input::Close: ASSERT_TRUE(program.session.Close(program.window->id)); break;
    case Input::Keys:
      for (const char* key : {"q", "Escape", "Return", "space"}) ASSERT_TRUE(program.session.Key(key));
      break;
  }
  if (Ends(scaled.program, input.input)) {
    const auto status = program.process.WaitForExit(kProgramTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->Succeeded()) << status->Describe();
    return;
  }
  // Two changes of the picture after the input: the loop has handled it and
  // gone on drawing.
  for (int i = 0; i < 2; ++i) {
    const Image before = program.Capture();
    ASSERT_TRUE(WaitUntil([&] {
      const Image now = program.Capture();
      return !now.Empty() && now.pixels != before.pixels;
    }, kProgramTimeout, 10ms));
  }
  EXPECT_TRUE(program.process.IsRunning());
  EXPECT_TRUE(program.session.WindowOfPid(program.process.Pid()).has_value());
}

std::vector<InputCase> InputCases() {
  return {{"Click", Input::Click}, {"DoubleClick", Input::DoubleClick}, {"CloseRequest", Input::Close},
          {"Keys", Input::Keys}};
}

INSTANTIATE_TEST_SUITE_P(Programs, WaylandInput, testing::Combine(testing::ValuesIn(ScaledCases()),
                                                                  testing::ValuesIn(InputCases())),
                         [](const auto& param) {
                           return ScaledName({std::get<0>(param.param), param.index}) + std::get<1>(param.param).name;
                         });

// As on X11 (frame_sleep_test.cpp), where the loop waits through SDL: over
// three seconds of frames the program is on a processor well under half
// the time (about 1% here), and the picture goes on changing.
class WaylandSleep : public NeedsSwayWithParam<ProgramCase> {};

TEST_P(WaylandSleep, SpendsLittleOfTheWallTimeOnAProcessor) {
  WaylandProgram program(GetParam(), 1);
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const auto share = ProcessorShare(program.process.Pid(), 3s);
  ASSERT_TRUE(share.has_value()) << "it ended";
  EXPECT_LT(*share, 0.5) << "on a processor " << static_cast<int>(*share * 100) << "% of the time";
  const Image before = program.Capture();
  EXPECT_TRUE(WaitUntil([&] {
    const Image now = program.Capture();
    return !now.Empty() && now.pixels != before.pixels;
  }, kProgramTimeout, 10ms));
}

INSTANTIATE_TEST_SUITE_P(Programs, WaylandSleep, testing::ValuesIn(ProgramCases()),
                         [](const testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.name); });

// Where both an X server (XWayland) and a compositor are named, the program
// opens its window on the compositor; SDL_VIDEODRIVER, where set, decides.
struct DriverCase {
  const char* name;
  const char* videoDriver;  // SDL_VIDEODRIVER, or empty
  bool onWayland;
};

void PrintTo(const DriverCase& c, std::ostream* out) { *out << c.name; }

class DriverChoice : public NeedsSwayWithParam<std::tuple<ProgramCase, DriverCase>> {};

TEST_P(DriverChoice, BothDesktopsSetTheWindowGoesWhereItShould) {
  const auto& [program, driver] = GetParam();
  SwaySession session;
  XvfbServer server;
  XDisplay display(server.Display());
  Environment environment = session.ProgramEnvironment();
  environment.emplace_back("DISPLAY", server.Display());
  environment.emplace_back("SDL_VIDEODRIVER", driver.videoDriver);
  Process process = Process::Spawn({program.executable}, environment);
  if (driver.onWayland) {
    ASSERT_TRUE(WaitUntil([&] { return session.WindowOfPid(process.Pid()).has_value(); }, kProgramTimeout, 10ms));
    EXPECT_FALSE(display.WaitForWindowOfPid(process.Pid(), 200ms).has_value());
  } else {
    ASSERT_TRUE(display.WaitForWindowOfPid(process.Pid(), kProgramTimeout).has_value());
    }
  EXPECT_TRUE(process.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Programs, DriverChoice,
                         testing::Combine(testing::ValuesIn(ProgramCases()),
                                          testing::Values(DriverCase{"Unset", "", true},
                                                          DriverCase{"X11Named", "x11", false},
                                                          DriverCase{"WaylandNamed", "wayland", true})),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
                         });

// As on X11: a program whose compositor goes away says so in one line and
// ends with status 1.
class WaylandGoesAway : public NeedsSwayWithParam<ProgramCase> {};

TEST_P(WaylandGoesAway, SaysSoInOneLineAndEndsWithStatusOne) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> errors(std::tmpfile(), &std::fclose);
  ASSERT_NE(errors, nullptr);
  WaylandProgram program(GetParam(), 1, {}, errors.get());
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  const std::string socket = program.session.Socket();
  program.session.Stop();
  const auto status = program.process.WaitForExit(kProgramTimeout);
  ASSERT_TRUE(status.has_value()) << "still running without its compositor";
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  const std::string name = std::string(GetParam().executable).substr(std::string(GetParam().executable).rfind('/') + 1);
  EXPECT_EQ(WrittenSoFar(errors.get()), name + ": lost the connection to the display " + socket + "\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, WaylandGoesAway, testing::ValuesIn(ProgramCases()),
                         [](const testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.name); });

// SIGTERM, as a session's end or xscreensaver stops a program: status 0 and
// nothing on stderr (in the sanitize build: no leak report, with no
// suppression for the Wayland libraries: the window frees all it made).
class WaylandSigterm : public NeedsSwayWithParam<ProgramCase> {};

TEST_P(WaylandSigterm, EndsItWithStatusZeroAndNothingSaid) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> errors(std::tmpfile(), &std::fclose);
  ASSERT_NE(errors, nullptr);
  // As a person runs it: the sanitizers' options from the test's own
  // environment, not the session's.
  const char* asan = std::getenv("ASAN_OPTIONS");
  WaylandProgram program(GetParam(), 1, {{"ASAN_OPTIONS", asan != nullptr ? asan : ""}}, errors.get());
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForDrawing()) << "no frame";
  kill(program.process.Pid(), SIGTERM);
  const auto status = program.process.WaitForExit(kProgramTimeout);
  ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
  const std::string said = WrittenSoFar(errors.get());
  EXPECT_TRUE(status->Succeeded()) << status->Describe() << "\n" << said;
  EXPECT_EQ(said, "");
}

std::vector<ProgramCase> SigtermCases() {
  std::vector<ProgramCase> cases = ProgramCases();
  // fire-saver in a window of its own, the one way it runs on Wayland.
  cases.push_back({"FireSaver", FIRE_SAVER_EXECUTABLE, "", FireVariant::Fire, Ending::DoubleClick, false});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, WaylandSigterm, testing::ValuesIn(SigtermCases()),
                         [](const testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.name); });

// In the sanitize build a leak of the program's own is reported on Wayland: Fire with one block
// lost before its window opens ends with LeakSanitizer's report naming it,
// and status 1.
class WaylandSanitizer : public NeedsSway {};

TEST_F(WaylandSanitizer, ReportsTheProgramsOwnLeak) {
#ifndef FIRE_SANITIZE_BUILD
  GTEST_SKIP() << "only the sanitize build looks for leaks";
#endif
  std::unique_ptr<std::FILE, decltype(&std::fclose)> errors(std::tmpfile(), &std::fclose);
  ASSERT_NE(errors, nullptr);
  const char* asan = std::getenv("ASAN_OPTIONS");
  const ProgramCase leaking{"LeakingFire", LEAKING_FIRE_EXECUTABLE, "", FireVariant::Fire, Ending::DoubleClick, true};
  WaylandProgram program(leaking, 1, {{"ASAN_OPTIONS", asan != nullptr ? asan : ""}}, errors.get());
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForFrames());
  kill(program.process.Pid(), SIGTERM);
  const auto status = program.process.WaitForExit(kProgramTimeout);
  ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
  const std::string said = WrittenSoFar(errors.get());
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  EXPECT_NE(said.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << said;
  EXPECT_NE(said.find("LoseABlock"), std::string::npos) << said;
  EXPECT_NE(said.find("256 byte(s) leaked in 1 allocation(s)"), std::string::npos) << said;
}

// Where SDL can show no message box (on Wayland it needs zenity, which the
// test session lacks), Emberlux_'s start-up failure is one line on stderr and
// the program ends as after the box.
class WaylandStartupFailure : public NeedsSway {};

TEST_F(WaylandStartupFailure, WithoutAMessageBoxTheMessageGoesToStderr) {
  SwaySession session;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> errors(std::tmpfile(), &std::fclose);
  ASSERT_NE(errors, nullptr);
  Environment environment = session.ProgramEnvironment();
  environment.emplace_back("PATH", "/nonexistent");  // no zenity
  Process process = Process::Spawn({EMBERLUX_FAILING_STARTUP_EXECUTABLE}, environment, {{fileno(errors.get()), 2}});
  const auto status = process.WaitForExit(kProgramTimeout);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->Succeeded()) << status->Describe();
  EXPECT_EQ(WrittenSoFar(errors.get()), "emberlux_failing_startup: Error loading GDI+!\n");
}

}  // namespace

namespace {

// What SDL's wayland driver would map for any window (Mesa's EGL, its
// software rasteriser and LLVM, some 50 MB resident): the programs' own
// window maps none of it. Read from the running program's /proc/PID/maps,
// once it draws.
class WaylandMemory : public NeedsSwayWithParam<ProgramCase> {};

TEST_P(WaylandMemory, MapsNeitherEglNorLlvm) {
  WaylandProgram program(GetParam(), 1);
  ASSERT_TRUE(program.window) << "no window";
  ASSERT_TRUE(program.WaitForDrawing()) << "no frame";
  std::ifstream maps("/proc/" + std::to_string(program.process.Pid()) + "/maps");
  ASSERT_TRUE(maps.is_open());
  std::vector<std::string> found;
  int lines = 0;
  for (std::string line; std::getline(maps, line); ++lines) {
    if (line.find("libEGL") != std::string::npos || line.find("libLLVM") != std::string::npos ||
        line.find("_dri.so") != std::string::npos || line.find("libGL") != std::string::npos) {
      found.push_back(line.substr(line.rfind(' ') + 1));
    }
  }
  EXPECT_GT(lines, 10) << "no maps read";
  EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
  EXPECT_TRUE(program.process.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Programs, WaylandMemory, testing::ValuesIn(SigtermCases()),
                         [](const testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.name); });

}  // namespace
