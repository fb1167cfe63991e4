// The screen saver: Windows' arguments (Fire.scr) or xscreensaver's
// (fire-saver) say where the fire goes.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system.h"
#include "saver/FrmSaver.h"
#include "saver/saver_launch.h"
#include "tools/fire_render/printable_text.h"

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

bool Print(const std::string& /*text*/) { return true; }
#else
saver::Launch ReadLaunch(int argc, char* argv[]) {
  return saver::FromXScreenSaverArguments(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
}

// One line on stderr, as fire-render's messages.
void ReportProblem(const char* program, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
}

// The text on standard output; a failed write (a full disk, a closed
// pipe) is reported, as GNU tools do, and is no success.
bool Print(const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return true;
  const int error = errno;
  std::fprintf(stderr, "%s: write error%s%s\n", fire_render::Printable(program_invocation_short_name).c_str(),
               error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
  return false;
}
#endif

}  // namespace

int main(int argc, char* argv[]) {
#if defined(_WIN32)
  const char* program = "Fire";
#else
  // The last part of argv[0], as glibc keeps it for messages.
  const std::string shownName = fire_render::Printable(program_invocation_short_name);
  const char* program = shownName.c_str();
#endif
  const saver::Launch launch = ReadLaunch(argc, argv);
  switch (launch.action) {
    case saver::Action::Run: {
      FrmSaver form(FrmSaverProperties(launch.placement, launch.window, saver::Timer1Interval(launch.delay)),
                    launch.showFrameRate);
      return platform::Run(form);
    }
    case saver::Action::Configure:
      MessageBoxW(reinterpret_cast<HWND>(launch.window), kNothingToSet, kSaverName, MB_OK | MB_ICONINFORMATION);
      return 0;
    case saver::Action::Nothing:
      return 0;
    case saver::Action::Help:
      return Print(saver::XScreenSaverUsage(program)) ? 0 : 1;
    case saver::Action::Version:
      return Print(saver::XScreenSaverVersion()) ? 0 : 1;
    case saver::Action::Fail:
      ReportProblem(program, launch.problem);
      return 2;
  }
  return 2;
}
