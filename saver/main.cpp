// The screen saver: Windows' arguments (Fire.scr) or xscreensaver's
// (fire-saver) say where the fire goes.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system.h"
#include "saver/FrmSaver.h"
#include "saver/saver_launch.h"

namespace {

constexpr const wchar_t* kNothingToSet =
    L"Fire has no settings: it always shows the same fire, as large as the screen.";

#if defined(_WIN32)
saver::Launch ReadLaunch(int argc, char* argv[]) {
  return saver::FromWindowsArguments(std::vector<std::string>(argv + 1, argv + argc));
}

void ReportProblem(const char* /*program*/, const std::string& problem) {
  // The problem quotes the command line's bytes; each shows as its own
  // character (Latin-1).
  std::wstring text;
  for (const char c : problem) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  MessageBoxW(nullptr, text.c_str(), kSaverName, MB_OK | MB_ICONSTOP);
}

void PrintHelp(const char* /*program*/) {}
#else
saver::Launch ReadLaunch(int argc, char* argv[]) {
  return saver::FromXScreenSaverArguments(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
}

void ReportProblem(const char* program, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, problem.c_str(), program);
}

void PrintHelp(const char* program) { std::fputs(saver::XScreenSaverUsage(program).c_str(), stdout); }
#endif

}  // namespace

int main(int argc, char* argv[]) {
#if defined(_WIN32)
  const char* program = "Fire";
#else
  // The last part of argv[0], as glibc keeps it for messages.
  const char* program = program_invocation_short_name;
#endif
  const saver::Launch launch = ReadLaunch(argc, argv);
  switch (launch.action) {
    case saver::Action::Run: {
      FrmSaver form(FrmSaverProperties(launch.placement, launch.window));
      return platform::Run(form);
    }
    case saver::Action::Configure:
      MessageBoxW(reinterpret_cast<HWND>(launch.window), kNothingToSet, kSaverName, MB_OK | MB_ICONINFORMATION);
      return 0;
    case saver::Action::Nothing:
      return 0;
    case saver::Action::Help:
      PrintHelp(program);
      return 0;
    case saver::Action::Fail:
      ReportProblem(program, launch.problem);
      return 2;
  }
  return 2;
}
