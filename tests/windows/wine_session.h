#pragma once

// Running the Windows executables under Wine on a test's own Xvfb, in the
// Wine prefix that the tests share (made by make_wine_prefix.sh; the tests
// using it run one at a time), with a HOME of the session's own in a
// temporary folder and Wine's menu builder off, so nothing is written to
// the user's home.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/xvfb_server.h"

namespace windows_test {

class WineSession {
 public:
  // Why Wine tests cannot run here (no wine, no prepared prefix), or empty.
  static std::string Unavailable();

  explicit WineSession(const gui_test::XvfbServer& server);
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;
  // Ends the prefix's wineserver (and with it any Wine process left), and
  // waits for it, so the next test starts a fresh one on its own display;
  // removes the session's HOME.
  ~WineSession();

  // `wine <exe>`: its exit status is the program's. `keepFds` as for
  // gui_test::Process::Spawn (e.g. a file as the program's standard output).
  gui_test::Process Start(const std::filesystem::path& executable,
                          const std::vector<std::pair<int, int>>& keepFds = {}) const;
  // `wine <exe> <arguments>`.
  gui_test::Process StartWith(const std::filesystem::path& executable, const std::vector<std::string>& arguments) const;

 private:
  std::filesystem::path home_;
  gui_test::Environment environment_;
};

std::filesystem::path WinePrefix();

// A Linux path as Windows programs under Wine name it (on drive Z:).
std::string WindowsPath(const std::filesystem::path& path);

}  // namespace windows_test
