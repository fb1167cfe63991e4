// Fire --terminal in tmux, a second real terminal: tmux's own picture of the
// pane (capture-pane with escapes) against fire-render's frame, its title,
// and the pane's modes put back after Ctrl+C.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_terminal.h"
#include "support/shown_frames.h"

namespace terminal_test {
namespace {

// A tmux server of its own, on a socket in a temporary folder, with no
// configuration file; ended (kill-server, then by PID) with the object.
class Tmux {
 public:
  Tmux() {
    char pattern[] = "/tmp/fire-tmux-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = pattern;
    socket_ = dir_ + "/socket";
  }
  ~Tmux() {
    Run({"kill-server"});
    if (serverPid_ > 0) {
      for (int i = 0; i < 200 && kill(serverPid_, 0) == 0; ++i) std::this_thread::sleep_for(10ms);
      if (kill(serverPid_, 0) == 0) kill(serverPid_, SIGKILL);
    }
    std::filesystem::remove_all(dir_);
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Runs a tmux command against this server; its standard output, or
  // nothing when it failed or took longer than 10 s.
  std::optional<std::string> Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {TMUX_EXECUTABLE, "-S", socket_, "-f", "/dev/null"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
      unsetenv("TMUX");
      dup2(out[1], 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[65536];
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      pollfd fd{out[0], POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      const ssize_t got = read(out[0], buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (Clock::now() >= deadline) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
  }

  const std::string& Dir() const { return dir_; }
  void NoteServer() {
    if (const auto pid = Run({"display-message", "-p", "#{pid}"})) serverPid_ = std::stoi(*pid);
  }
  std::string Format(const std::string& format) {
    std::string text = Run({"display-message", "-p", "-t", "fire", format}).value_or("?");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

 private:
  std::string dir_;
  std::string socket_;
  pid_t serverPid_ = -1;
};

TEST(Tmux, ShowsFireRendersFrameAndIsPutBackAfterCtrlC) {
  Tmux tmux;
  const std::uint32_t before = SecondsNow();
  const auto start = Clock::now();
  // The exit status goes to a file (tmux 3.3 does not always keep it), and
  // the pane stays alive after the program, to be looked at.
  const std::string status = tmux.Dir() + "/status";
  ASSERT_TRUE(tmux.Run({"new-session", "-d", "-s", "fire", "-x", "80", "-y", "24", "-e", "COLORTERM=truecolor",
                        std::string(FIRE_EXECUTABLE " --terminal; echo $? > ") + status + "; sleep 60", ";", "set-option", "-g",
                        "remain-on-exit", "on"}));
  tmux.NoteServer();
  std::optional<Match> match;
  ShownCells shown;
  const auto deadline = Clock::now() + 15s;
  while (!match && Clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    std::string picture = tmux.Run({"capture-pane", "-p", "-e", "-N", "-t", "fire"}).value_or("");
    // Rows end in newlines; the emulator needs a carriage return as well,
    // and the last row's would scroll the screen.
    if (!picture.empty() && picture.back() == '\n') picture.pop_back();
    std::string bytes;
    for (const char c : picture) {
      if (c == '\n') bytes.push_back('\r');
      bytes.push_back(c);
    }
    shown.columns = 80;
    shown.rows = 23;
    shown.cells = CellsOfText(bytes, 80, 24, 1);
    const int frames = static_cast<int>((Clock::now() - start) / 25ms);
    match = FindFrame(shown, Variant::Fire, 80, 46, SeedsBetween(before, SecondsNow()), frames + frames / 10 + 5,
                      Colours::Exact);
  }
  ASSERT_TRUE(match.has_value()) << "tmux's pane shows none of the frames";
  EXPECT_EQ(Difference(shown, FireRenderFrame(Variant::Fire, 80, 46, match->seed, match->frame), 80, 46, Colours::Exact), "");
  const std::string title = tmux.Format("#{pane_title}");
  EXPECT_FALSE(title.empty());
  EXPECT_EQ(title.find_first_not_of("0123456789"), std::string::npos) << title;
  EXPECT_EQ(tmux.Format("#{alternate_on}#{cursor_flag}#{mouse_sgr_flag}"), "101");

  ASSERT_TRUE(tmux.Run({"send-keys", "-t", "fire", "C-c"}));
  std::string exitStatus;
  for (int i = 0; i < 400 && exitStatus.empty(); ++i) {
    std::this_thread::sleep_for(25ms);
    std::ifstream statusFile(status);
    std::getline(statusFile, exitStatus);
  }
  EXPECT_EQ(exitStatus, "0") << "Fire still runs after Ctrl+C, or failed";
  // The main screen, the cursor shown, no mouse reporting.
  EXPECT_EQ(tmux.Format("#{alternate_on}#{cursor_flag}#{mouse_any_flag}#{mouse_sgr_flag}"), "0100");
}

}  // namespace
}  // namespace terminal_test
