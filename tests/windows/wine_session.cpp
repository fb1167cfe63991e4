/*
 * Gives a test a private home folder and an environment for running programs under Wine, and
 * removes the folder afterwards. A caller asks Unavailable first, builds a session on a running X
 * server, then starts executables through it; they share the one environment that the constructor
 * puts together. The destructor stops the prefix's wineserver before it deletes the folder, so a
 * process started here must not be needed after its session ends.
 */
#include "wine_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace windows_test {

namespace {

using namespace std::chrono_literals;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    // An empty entry, which a shell would take for the working directory, is skipped, so a wine
    // lying there does not count as installed. For the entry /usr/bin the file tested is
    // /usr/bin/wine.
    if (!directory.empty() && access((std::filesystem::path(directory) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// No Mono, no Gecko, and no menu builder (which would write menu entries
// for the prefix's programs into HOME); the wineserver's socket folder,
// which Wine makes in TMPDIR, goes with the session's HOME too.
gui_test::Environment WineEnvironment(const std::filesystem::path& home) {
  return {{"WINEPREFIX", WinePrefix().string()},
          {"TMPDIR", home.string()},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"},
          {"HOME", home.string()},
          {"XDG_CONFIG_HOME", (home / ".config").string()},
          {"XDG_DATA_HOME", (home / ".local/share").string()},
          {"XDG_CACHE_HOME", (home / ".cache").string()}};
}

std::filesystem::path MakeHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fire-wine-home.XXXXXX").string();
  // mkdtemp fills in the X's in place, so on success the pattern itself has become the folder's
  // path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  return pattern;
}

}  // namespace

std::filesystem::path WinePrefix() { return FIRE_WINE_PREFIX; }

std::string WineSession::Unavailable() {
  if (!OnPath("wine") || !OnPath("wineserver")) return "wine is not installed (scripts/install-deps --windows)";
  if (!std::filesystem::exists(WinePrefix() / ".fire-tests-ready")) {
    return "the Wine prefix " + WinePrefix().string() + " has not been made (the windows_wine_prefix test makes it)";
  }
  return {};
}

WineSession::WineSession(const gui_test::XvfbServer& server)
    : home_(MakeHome()), environment_(server.ProgramEnvironment()) {
  for (auto& entry : WineEnvironment(home_)) environment_.push_back(entry);
}

WineSession::~WineSession() {
  // The order matters: -k ends the server and -w returns once it is gone, and until then it may
  // still use its socket folder inside home_, which is deleted next.
  gui_test::RunCommand({"wineserver", "-k"}, environment_, 20s);
  gui_test::RunCommand({"wineserver", "-w"}, environment_, 20s);
  // With an error code remove_all reports a failure instead of throwing, which in a destructor
  // would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

gui_test::Process WineSession::Start(const std::filesystem::path& executable,
                                     const std::vector<std::pair<int, int>>& keepFds) const {
  return gui_test::Process::Spawn({"wine", executable.string()}, environment_, keepFds);
}

gui_test::Process WineSession::StartWith(const std::filesystem::path& executable,
                                         const std::vector<std::string>& arguments) const {
  std::vector<std::string> command{"wine", executable.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return gui_test::Process::Spawn(command, environment_);
}

std::string WindowsPath(const std::filesystem::path& path) {
  // A relative path gets the working directory in front, so a slash follows the drive: /tmp/a.exe
  // becomes Z:\tmp\a.exe.
  std::string text = "Z:" + std::filesystem::absolute(path).string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

}  // namespace windows_test
