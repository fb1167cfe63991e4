/*
 * Keeps a headless weston running in a folder of its own for as long as the object lives. The
 * constructor makes the folder, spawns weston (as the unprivileged account under root) and polls
 * its socket until a client is answered. ProgramEnvironment() points programs at that same socket
 * and run folder. The destructor stops weston before it deletes the folder.
 */
#include "support/weston_session.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client.h>

#include <stdexcept>
#include <vector>

#include "support/poll.h"
#include "tests/test_account.h"

namespace gui_test {

namespace {

constexpr const char* kSocket = "wayland-weston";

// Whether a client connects to `socket` and its first round trip is answered.
bool Answers(const std::filesystem::path& socket) {
  // An absolute path is used as it stands, so the test's own XDG_RUNTIME_DIR plays no part.
  wl_display* display = wl_display_connect(socket.c_str());
  if (display == nullptr) return false;
  // The result counts dispatched events and is -1 on failure, so 0 is an answer too.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_display_disconnect(display);
  return answered;
}

}  // namespace

WestonSession::WestonSession(std::chrono::milliseconds timeout) {
  const bool asAccount = geteuid() == 0;
  if (asAccount) {
    if (const std::string missing = test_account::Missing(); !missing.empty()) throw std::runtime_error(missing);
  }
  // The account must be able to reach the folder: a private TMPDIR of root's
  // would not let it.
  std::string pattern = "/tmp/fire-weston-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for weston");
  folder_ = pattern;
  const auto run = folder_ / "run";
  std::filesystem::create_directory(run);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  std::vector<std::string> command;
  if (asAccount) {
    const passwd* user = getpwnam(test_account::Name().c_str());
    // mkdtemp gives the folder mode 0700, so the account must own the outer one as well to get
    // through to run.
    for (const auto& path : {folder_, run}) {
      if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("cannot give " + path.string() + " to " + test_account::Name());
      }
    }
    command = {"setpriv", "--reuid=" + test_account::Name(), "--regid=" + test_account::Name(), "--init-groups"};
  }
  // env -i keeps the test's own display variables from weston.
  const std::vector<std::string> rest = {"env", "-i", "HOME=" + folder_.string(), "PATH=/usr/bin:/bin",
                                         "XDG_RUNTIME_DIR=" + run.string(), "weston", "--no-config",
                                         "--backend=headless-backend.so", std::string("--socket=") + kSocket,
                                         "--idle-time=0"};
  command.insert(command.end(), rest.begin(), rest.end());
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  weston_ = Process::Spawn(command, {}, {{devNull, 1}, {devNull, 2}});
  close(devNull);
  // An early exit of weston ends the wait too; the second IsRunning() tells that from an answer.
  if (!WaitUntil([&] { return Answers(run / kSocket) || !weston_.IsRunning(); }, timeout, 20ms) ||
      !weston_.IsRunning()) {
    // When a constructor throws, the destructor is not called, so the cleanup is done here.
    weston_.Stop(SIGTERM, std::chrono::seconds(2));
    std::filesystem::remove_all(folder_);
    throw std::runtime_error("weston did not start");
  }
}

WestonSession::~WestonSession() {
  weston_.Stop(SIGTERM, std::chrono::seconds(3));
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

Environment WestonSession::ProgramEnvironment() const {
  return {{"WAYLAND_DISPLAY", kSocket},
          {"XDG_RUNTIME_DIR", (folder_ / "run").string()},
          {"DISPLAY", ""},
          {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
}

}  // namespace gui_test
