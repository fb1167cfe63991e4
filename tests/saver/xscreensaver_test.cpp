// fire-saver under the real xscreensaver (Debian's 6.06) on Xvfb: a daemon
// configured to run only fire-saver, activated, shows Fire's frames at the
// screen's size; deactivated, it stops fire-saver. xscreensaver refuses to
// start display programs as root, so when the test runs as root the daemon
// runs as the unprivileged account (fire-tests; see tests/test_account.h).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/poll.h"
#include "support/process.h"
#include "support/screen_frames.h"
#include "support/x_display.h"
#include "support/xvfb_server.h"
#include "tests/test_account.h"
// After the support headers: Xlib defines Status as a macro.
#include <X11/Xlib.h>

namespace {

using namespace gui_test;
namespace fs = std::filesystem;

constexpr auto kTimeout = std::chrono::seconds(20);

bool OnPath(const std::string& program) {
  for (const char* directory : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    if (access((fs::path(directory) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A home of its own for the daemon, in the temporary folder, owned by the
// user the daemon runs as; removed with everything in it.
class DaemonHome {
 public:
  explicit DaemonHome(const passwd* account) : account_(account) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fire-xscreensaver-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    fs::create_directory(path_ / "run");
    fs::permissions(path_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    GiveToAccount(path_);
    GiveToAccount(path_ / "run");
  }

  // The daemon's settings: only `programs`, at once when activated, with
  // nothing in between.
  void WriteSettings(const std::string& programs) const {
    std::ofstream(path_ / ".xscreensaver") << "mode: one\n"
                                              "selected: 0\n"
                                              "timeout: 0:10:00\n"
                                              "lock: False\n"
                                              "splash: False\n"
                                              "fade: False\n"
                                              "unfade: False\n"
                                              "programs: "
                                           << programs << "\n";
    GiveToAccount(path_ / ".xscreensaver");
  }
  ~DaemonHome() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  DaemonHome(const DaemonHome&) = delete;
  DaemonHome& operator=(const DaemonHome&) = delete;

  const fs::path& Path() const { return path_; }

  void GiveToAccount(const fs::path& owned) const {
    if (account_ != nullptr && chown(owned.c_str(), account_->pw_uid, account_->pw_gid) != 0) {
      throw std::runtime_error("cannot give " + owned.string() + " to " + test_account::Name());
    }
  }
  std::string Log() const {
    std::ifstream in(path_ / "xscreensaver.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  const passwd* account_;
  fs::path path_;
};

// Whether the process's DISPLAY names `displayName` (":5", or a screen of
// it, ":5.0", as xscreensaver gives its programs).
bool OnDisplay(const fs::path& process, const std::string& displayName) {
  std::ifstream in(process / "environ", std::ios::binary);
  const std::string entry = "DISPLAY=" + displayName;
  for (std::string variable; std::getline(in, variable, '\0');) {
    if (variable == entry || variable.rfind(entry + ".", 0) == 0) return true;
  }
  return false;
}

// The running processes whose executable is `executable` on display
// `displayName` (other tests may run the same program on their own
// servers), zombies left out.
std::vector<pid_t> ProcessesOf(const fs::path& executable, const std::string& displayName) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ignored;
    if (fs::read_symlink(entry.path() / "exe", ignored) != executable) continue;
    if (!OnDisplay(entry.path(), displayName)) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') continue;
    found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

class XScreenSaver : public testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("xscreensaver") || !OnPath("xscreensaver-command")) {
      GTEST_SKIP() << "xscreensaver is not installed (scripts/install-deps --tests)";
    }
    if (const std::string missing = test_account::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    if (geteuid() == 0) account_ = getpwnam(test_account::Name().c_str());
    server_ = std::make_unique<XvfbServer>("640x480x24");
    display_ = std::make_unique<XDisplay>(server_->Display());
    home_ = std::make_unique<DaemonHome>(account_);
    // A copy in the daemon's home, which its user can run wherever the
    // build tree is (a root-only checkout, say).
    saver_ = home_->Path() / "fire-saver";
    fs::copy_file(FIRE_SAVER_EXECUTABLE, saver_);
    if (account_ != nullptr && chown(saver_.c_str(), account_->pw_uid, account_->pw_gid) != 0) {
      FAIL() << "cannot give " << saver_ << " to " << test_account::Name();
    }
    home_->WriteSettings(saver_.string() + " --root");
  }

  void TearDown() override {
    // A test skipped in SetUp has no server, and started nothing.
    if (server_ == nullptr) return;
    if (daemon_.Started() && daemon_.IsRunning()) {
      RunCommand(AsDaemonUser({"xscreensaver-command", "-exit"}), {}, kTimeout);
      daemon_.WaitForExit(kTimeout);
      daemon_.Stop(SIGTERM, std::chrono::seconds(2));
    }
    // Whatever the daemon left running.
    for (const pid_t pid : ProcessesOf(saver_, server_->Display())) kill(pid, SIGKILL);
  }

  // `command` as the daemon's user, in the daemon's environment alone.
  std::vector<std::string> AsDaemonUser(const std::vector<std::string>& command) const {
    std::vector<std::string> argv;
    if (account_ != nullptr) {
      argv = {"setpriv", std::string("--reuid=") + test_account::Name(), std::string("--regid=") + test_account::Name(),
              "--init-groups"};
    }
    const fs::path& home = home_->Path();
    for (const std::string& part :
         {std::string("env"), std::string("-i"), "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + (home / "run").string(),
          std::string("PATH=/usr/bin:/bin"), "DISPLAY=" + server_->Display(),
          std::string("DBUS_SESSION_BUS_ADDRESS=disabled:")}) {
      argv.push_back(part);
    }
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
  }

  bool Command(const std::string& what) const {
    return RunCommand(AsDaemonUser({"xscreensaver-command", what}), {}, kTimeout).Succeeded();
  }

  void StartDaemon() {
    const int log = open((home_->Path() / "xscreensaver.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(log, 0);
    daemon_ = Process::Spawn(AsDaemonUser({"xscreensaver", "-no-splash", "-verbose"}), {}, {{log, 1}, {log, 2}});
    close(log);
    ASSERT_TRUE(WaitUntil([&] { return Command("-version"); }, kTimeout, std::chrono::milliseconds(50)))
        << "the daemon did not answer; its log:\n" << home_->Log();
  }

  const passwd* account_ = nullptr;
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XDisplay> display_;
  std::unique_ptr<DaemonHome> home_;
  fs::path saver_;  // the copy of fire-saver that the daemon runs
  Process daemon_;
};

TEST_F(XScreenSaver, ActivatedShowsFiresFramesAtTheScreensSizeAndDeactivatedStopsIt) {
  ASSERT_NO_FATAL_FAILURE(StartDaemon());
  ASSERT_TRUE(ProcessesOf(saver_, server_->Display()).empty());

  const LaunchTimes launch = LaunchTimes::Starting();
  ASSERT_TRUE(Command("-activate")) << home_->Log();
  ASSERT_TRUE(WaitUntil([&] { return !ProcessesOf(saver_, server_->Display()).empty(); }, kTimeout))
      << "xscreensaver did not start fire-saver; its log:\n" << home_->Log();
  EXPECT_NE(home_->Log().find("forked \"" + saver_.string() + " --root\""), std::string::npos)
      << home_->Log();

  // The whole screen, as a screenshot shows it.
  const WindowId root = DefaultRootWindow(display_->Handle());
  EXPECT_TRUE(ShowsOneOfItsFramesSeededSince(*display_, root, FireVariant::Fire, launch, kTimeout)) << home_->Log();

  ASSERT_TRUE(Command("-deactivate")) << home_->Log();
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(saver_, server_->Display()).empty(); },
                        std::chrono::seconds(5)))
      << "fire-saver still runs after deactivation; the log:\n" << home_->Log();
  // Ended by its SIGTERM as it should: xscreensaver reports nothing about it.
  const std::string log = home_->Log();
  EXPECT_EQ(log.find("abnormally"), std::string::npos) << log;
  EXPECT_EQ(log.find("terminated with signal"), std::string::npos) << log;
}

}  // namespace
