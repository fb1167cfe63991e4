/*
 * Runs a private headless sway out of a temporary folder and works it through child processes,
 * reading their answers over pipes. The constructor writes the config, starts sway, waits for its
 * sockets to answer and then starts one long-lived pointer process, which gets a line of steps and
 * replies with a line. Other requests each run a short-lived client whose whole stdout is
 * collected, then parsed as JSON or decoded as a picture. The socket names found at start-up feed
 * the environment of these clients, so they must be known before a client runs. The title recorder
 * keeps its own subscriber running and turns its event lines into a list of titles.
 */
#include "support/sway_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "support/poll.h"
#include "tests/test_account.h"

namespace gui_test {

namespace {

// Bounds the reading of a client's output, the wait for each pointer answer and the wait for the
// recorder's first tick.
constexpr auto kClientTimeout = std::chrono::seconds(10);

// A pipe whose read end this process keeps (non-blocking) and whose write end
// a child gets as its stdout.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    // Close-on-exec keeps both ends out of programs started later; a stray copy of the write end
    // would hold back the end of file that readers wait for.
    if (pipe2(fds, O_CLOEXEC) != 0) {
      throw std::runtime_error("cannot make a pipe");
    }
    read = fds[0];
    write = fds[1];
  }
  // Called right after the child is started: while this process still holds the write end, reading
  // never reaches end of file. The -1 makes a second call do nothing. The read end has to be
  // closed by whoever takes it.
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
};

// Appends what one read from `fd` gives once it is readable within
// `timeoutMs`; false when nothing came (time up, end of file or an error).
bool ReadAvailable(int fd, std::string& text, int timeoutMs) {
  pollfd wait{fd, POLLIN, 0};
  if (poll(&wait, 1, timeoutMs) <= 0) {
    return false;
  }
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got <= 0) {
    return false;
  }
  text.append(buffer, static_cast<std::size_t>(got));
  return true;
}

// The account sway runs as under root (it will not run as root); nothing when
// the test is not root and sway runs as the test's own user.
std::optional<passwd> Unprivileged() {
  if (geteuid() != 0) {
    return std::nullopt;
  }
  if (const std::string missing = test_account::Missing(); !missing.empty()) throw std::runtime_error(missing);
  // The struct is copied, but its strings still point into getpwnam's own storage; callers use
  // only the numeric uid and gid.
  return *getpwnam(test_account::Name().c_str());
}

// The first container of `pid` in sway's tree below `node`.
void FindWindow(const nlohmann::json& node, pid_t pid, bool floating, std::optional<SwayWindow>& found) {
  // The search goes depth first, and once a window is found this check ends all the remaining
  // recursion.
  if (found) return;
  if (node.contains("pid") && node["pid"].is_number() && node["pid"].get<pid_t>() == pid) {
    const auto& rect = node["rect"];
    const auto& window = node["window_rect"];
    SwayWindow result;
    result.id = node["id"].get<long>();
    result.title = node["name"].is_string() ? node["name"].get<std::string>() : std::string{};
    // window_rect is relative to rect, so the two origins are added: a container at x 100 with its
    // content at x 2 gives 102. Width and height come from the content alone.
    result.content = {rect["x"].get<int>() + window["x"].get<int>(), rect["y"].get<int>() + window["y"].get<int>(),
                      window["width"].get<int>(), window["height"].get<int>()};
    result.floating = floating;
    found = result;
    return;
  }
  for (const char* list : {"nodes", "floating_nodes"}) {
    if (node.contains(list)) {
      // The flag follows the list that holds the child itself.
      for (const auto& child : node[list]) FindWindow(child, pid, std::string(list) == "floating_nodes", found);
    }
  }
}

// A binary PPM (P6, maxval 255) as 0x00RRGGBB words; empty when it is not one.
Image DecodePpm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  // A failed extraction leaves the zeros in place, so a broken header or empty data ends here too.
  if (magic != "P6" || width <= 0 || height <= 0 || maxval != 255) return {};
  // Exactly one byte is skipped, because a pixel byte may itself have the value of a space or
  // newline.
  in.get();  // the one whitespace before the pixels
  const auto start = static_cast<std::size_t>(in.tellg());
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The header "P6 2 1 255" and its newline take 11 bytes, so a 2 x 1 picture needs 11 + 2 * 3 =
  // 17. Shorter data gives an empty image; bytes beyond that are ignored.
  if (data.size() < start + count * 3) return {};
  Image image{width, height, std::vector<std::uint32_t>(count)};
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + start + i * 3);
    // The bytes 12 34 56 (hex) become 0x00123456. Reading them as unsigned char keeps values above
    // 127 from being sign-extended into the other channels.
    image.pixels[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  return image;
}

}  // namespace

SwaySession::SwaySession(double scale, std::chrono::milliseconds timeout, int outputWidth, int outputHeight)
    : scale_(scale), outputWidth_(outputWidth), outputHeight_(outputHeight) {
  const std::optional<passwd> user = Unprivileged();
  // The unprivileged account must be able to reach the folder: a private
  // TMPDIR of root's would not let it.
  std::filesystem::path parent = std::filesystem::temp_directory_path();
  if (user && (std::filesystem::status(parent).permissions() & std::filesystem::perms::others_exec) ==
                  std::filesystem::perms::none) {
    parent = "/tmp";
  }
  // mkdtemp replaces the six X's in place, so afterwards the string holds the real name.
  std::string pattern = (parent / "fire-sway-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder for sway");
  }
  folder_ = pattern;
  const auto run = folder_ / "run";
  std::filesystem::create_directory(run);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  const auto config = folder_ / "config";
  // The stream is a temporary that closes at the end of this statement, so the config is fully
  // written before sway is started.
  std::ofstream(config) << "output HEADLESS-1 resolution " << outputWidth_ << "x" << outputHeight_ << " scale "
                        << scale_ << "\n"
                        << "xwayland disable\n"
                        << "for_window [title=\".*\"] floating enable\n";
  if (user) {
    // All three were made by root; sway has to create its sockets in the run folder after giving
    // up root.
    for (const auto& path : {folder_, run, config}) {
      if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
        throw std::runtime_error("cannot give " + path.string() + " to " + test_account::Name());
      }
    }
  }
  std::vector<std::string> command;
  if (user) {
    command = {"setpriv", "--reuid=" + test_account::Name(), "--regid=" + test_account::Name(), "--init-groups"};
  }
  // env -i starts sway with these variables alone, so a display or sway socket of the surrounding
  // desktop cannot leak in. Under root, setpriv stands before env, so the account changes first.
  const std::vector<std::string> environment = {
      "env", "-i", "HOME=" + folder_.string(), "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + run.string(),
      "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "sway", "-c", config.string()};
  command.insert(command.end(), environment.begin(), environment.end());
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  sway_ = Process::Spawn(command, {}, {{devNull, 1}, {devNull, 2}});
  close(devNull);

  const bool up = WaitUntil(
      [&] {
        for (const auto& entry : std::filesystem::directory_iterator(run)) {
          const std::string name = entry.path().filename().string();
          // The lock file beside the Wayland socket also starts with "wayland-" and must not be
          // taken for it.
          if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) socket_ = name;
          if (name.rfind("sway-ipc.", 0) == 0) ipcSocket_ = entry.path().string();
        }
        // A socket file can exist before sway serves it, so a real request has to succeed as well.
        // Output() uses both names just stored, hence the order of the conditions.
        return !socket_.empty() && !ipcSocket_.empty() && Output({"swaymsg", "-t", "get_version"}).has_value();
      },
      timeout, 20ms);
  if (!up) {
    // sway is ended before its folder is removed. The destructor does not run for a constructor
    // that throws, so both are done here.
    sway_.Stop(SIGTERM, std::chrono::seconds(2));
    std::filesystem::remove_all(folder_);
    throw std::runtime_error("sway did not start");
  }
  StartPointer();
}

void SwaySession::StartPointer() {
  // A pointer that has died answers a write with EPIPE, not with the end of
  // the test.
  signal(SIGPIPE, SIG_IGN);
  Pipe in;
  Pipe out;
  pointer_ = Process::Spawn({WAYLAND_POINTER_EXECUTABLE}, ProgramEnvironment(), {{in.read, 0}, {out.write, 1}});
  // The child's ends are closed here, leaving this process the write end of its stdin and the read
  // end of its stdout.
  close(in.read);
  out.CloseWrite();
  pointerIn_ = in.write;
  pointerOut_ = out.read;
  std::string answer;
  WaitUntil([&] {
    ReadAvailable(pointerOut_, answer, 20);
    return answer.find('\n') != std::string::npos;
  }, kClientTimeout, 1ms);
  // After a timeout the answer is empty or incomplete and fails this comparison, so the result of
  // the wait is not needed.
  if (answer != "ready\n") {
    throw std::runtime_error("the virtual pointer did not start: " + answer);
  }
  // The headless output draws the cursor into its pictures: it waits in the
  // layout's last point, where no centred window reaches.
  const Rect layout = Layout();
  if (!Pointer({"move", std::to_string(layout.width - 1), std::to_string(layout.height - 1),
                std::to_string(layout.width), std::to_string(layout.height)})) {
    throw std::runtime_error("the virtual pointer does not move");
  }
}

// The pointer goes before sway, so it can finish on end of input while its compositor still runs.
// Its descriptors are set to -1, so the destructor's call after an explicit Stop() skips this
// part, and Pointer() returns false from then on.
void SwaySession::Stop() {
  if (pointerIn_ >= 0) {
    close(pointerIn_);  // end of input: the pointer goes
    pointerIn_ = -1;
    pointer_.WaitForExit(std::chrono::seconds(2));
    pointer_.Stop(SIGTERM, std::chrono::seconds(1));
    close(pointerOut_);
    pointerOut_ = -1;
  }
  sway_.Stop(SIGTERM, std::chrono::seconds(3));
}

SwaySession::~SwaySession() {
  Stop();
  std::error_code ignored;
  // The error_code overload reports a failed removal through its argument instead of throwing out
  // of the destructor.
  std::filesystem::remove_all(folder_, ignored);
}

// sway rounds the layout's points down.
Rect SwaySession::Layout() const {
  // For 1024 x 768 at scale 1.5 this gives 682 x 512, the cast cutting off 682.67.
  return {0, 0, static_cast<int>(outputWidth_ / scale_), static_cast<int>(outputHeight_ / scale_)};
}

Environment SwaySession::ProgramEnvironment() const {
  return {{"WAYLAND_DISPLAY", socket_},
          {"XDG_RUNTIME_DIR", (folder_ / "run").string()},
          {"SWAYSOCK", ipcSocket_},
          {"DISPLAY", ""},
          {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
}

// Output is drained while the client runs, since one that fills the pipe, as a picture can, would
// block and never exit. Polling in slices of 100 ms lets the deadline be checked when nothing
// arrives.
std::optional<std::string> SwaySession::Output(const std::vector<std::string>& argv) const {
  Pipe out;
  Process process = Process::Spawn(argv, ProgramEnvironment(), {{out.write, 1}});
  out.CloseWrite();
  std::string text;
  const auto deadline = Clock::now() + kClientTimeout;
  while (Clock::now() < deadline) {
    pollfd wait{out.read, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    char buffer[65536];
    const ssize_t got = read(out.read, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(out.read);
  const auto status = process.WaitForExit(std::chrono::seconds(2));
  if (!status || !status->Succeeded()) return std::nullopt;
  return text;
}

std::optional<SwayWindow> SwaySession::WindowOfPid(pid_t pid) const {
  const auto tree = Output({"swaymsg", "-r", "-t", "get_tree"});
  if (!tree) return std::nullopt;
  std::optional<SwayWindow> found;
  // parse throws on malformed JSON, whereas a failed swaymsg or an unknown pid gives nothing.
  FindWindow(nlohmann::json::parse(*tree), pid, false, found);
  // A window sway has not laid out yet has no size.
  if (found && (found->content.width == 0 || found->content.height == 0)) return std::nullopt;
  return found;
}

Image SwaySession::Capture(const Rect& points) const {
  std::ostringstream region;
  region << points.x << "," << points.y << " " << points.width << "x" << points.height;
  // The region reads like "10,20 494x368"; with the output's own scale passed along, scale 2 turns
  // that into 988 x 736 pixels.
  const auto data = Output({"grim", "-t", "ppm", "-s", std::to_string(scale_), "-g", region.str(), "-"});
  return data ? DecodePpm(*data) : Image{};
}

bool SwaySession::Pointer(const std::vector<std::string>& steps) const {
  if (pointerIn_ < 0) return false;
  std::string line;
  for (const std::string& step : steps) line += step + " ";
  // The space after the last step becomes the newline that ends the command, so {"move", "5"} is
  // sent as "move 5" and a newline. The list must not be empty.
  line.back() = '\n';
  if (write(pointerIn_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
  std::string answer;
  WaitUntil([&] {
    ReadAvailable(pointerOut_, answer, 20);
    return answer.find('\n') != std::string::npos;
  }, kClientTimeout, 1ms);
  return answer == "ok\n";
}

bool SwaySession::ClickAt(int x, int y) const {
  const Rect layout = Layout();
  return Pointer({"move", std::to_string(x), std::to_string(y), std::to_string(layout.width),
                  std::to_string(layout.height), "click"});
}

bool SwaySession::DoubleClickAt(int x, int y) const {
  const Rect layout = Layout();
  // Both clicks travel in one line, so no wait for an answer comes between them and stretches the
  // gap.
  return Pointer({"move", std::to_string(x), std::to_string(y), std::to_string(layout.width),
                  std::to_string(layout.height), "click", "sleep", "60", "click"});
}

bool SwaySession::MoveTo(int x, int y) const {
  const Rect layout = Layout();
  return Pointer({"move", std::to_string(x), std::to_string(y), std::to_string(layout.width),
                  std::to_string(layout.height)});
}

bool SwaySession::Key(const std::string& key) const {
  // wtype's virtual keyboard needs a moment before its keymap is in use:
  // keys sent at once can be lost.
  return Output({"wtype", "-s", "200", "-k", key, "-s", "100"}).has_value();
}

bool SwaySession::Close(long windowId) const {
  // True means that swaymsg succeeded; the window may still be there, as the program decides when
  // to go.
  return Output({"swaymsg", "[con_id=" + std::to_string(windowId) + "]", "kill"}).has_value();
}

SwayTitleRecorder::SwayTitleRecorder(const SwaySession& session) {
  Pipe out;
  subscriber_ =
      Process::Spawn({"swaymsg", "-r", "-m", "-t", "subscribe", "[\"window\", \"tick\"]"},
                     session.ProgramEnvironment(), {{out.write, 1}});
  out.CloseWrite();
  fd_ = out.read;
  // Subscribed once the first tick event has come, which sway sends at once
  // to a new subscriber of ticks.
  WaitUntil(
      [&] {
        ReadAvailable(fd_, pending_, 20);
        return pending_.find("\"first\"") != std::string::npos;
      },
      kClientTimeout, 1ms);
  const auto end = pending_.find('\n');
  // Only the first line, the tick, is dropped. Window events that arrived in the same read stay
  // for Read().
  pending_ = end == std::string::npos ? std::string{} : pending_.substr(end + 1);
}

SwayTitleRecorder::~SwayTitleRecorder() {
  subscriber_.Stop(SIGTERM, std::chrono::seconds(1));
  if (fd_ >= 0) close(fd_);
}

void SwayTitleRecorder::Read() {
  // A zero timeout takes what is already there without waiting.
  while (ReadAvailable(fd_, pending_, 0)) {
  }
  std::size_t end;
  // Only complete lines are parsed; an event cut off by a read stays in pending_ until its rest
  // arrives.
  while ((end = pending_.find('\n')) != std::string::npos) {
    const std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    const auto event = nlohmann::json::parse(line, nullptr, false);
    // With exceptions off, a bad line yields a discarded value and is skipped; ticks have no
    // container.
    if (event.is_discarded() || !event.contains("container")) continue;
    const auto& container = event["container"];
    if (!container["name"].is_string() || !container["pid"].is_number()) continue;
    titles_.emplace_back(container["pid"].get<pid_t>(), container["name"].get<std::string>());
  }
}

std::vector<std::string> SwayTitleRecorder::WaitForTitles(pid_t pid, std::size_t count,
                                                          std::chrono::milliseconds timeout) {
  std::vector<std::string> titles;
  WaitUntil(
      [&] {
        Read();
        titles.clear();
        for (const auto& [owner, title] : titles_) {
          // Window events other than title changes repeat the current title, so equal neighbours
          // are merged: A, A, B, A gives A, B, A. The list is rebuilt from titles_ on each try,
          // and after a timeout the titles seen so far are returned.
          if (owner == pid && (titles.empty() || titles.back() != title)) titles.push_back(title);
        }
        return titles.size() >= count;
      },
      timeout, 2ms);
  return titles;
}

}  // namespace gui_test
