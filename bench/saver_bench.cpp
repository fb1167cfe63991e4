// fire_saver_bench: what the screen saver costs, measured side by side in
// one run, printed as Markdown tables.
//   1. Full screen under Xvfb (MIT-SHM) at 1920x1080 and 3840x2160: the
//      whole-field frame (the whole field stepped and the whole screen put,
//      as the saver drew before it put only the rows the fire reaches; kept
//      here as WholeFieldSaver) against fire-saver's window class, taking
//      turns: CPU of the program and of the X server as a share of one core,
//      the ratio of the two paths, and frames against the ideal 40 a second.
//   2. Start-up: fire-saver in a window of its own and --fullscreen, without and with a
//      window manager: from the start to its first frame on screen, median
//      of several starts, and the ratio full screen / window.
//   3. Wayland (headless sway) against X11 (Xvfb): Timer1's lateness
//      against its 25 ms grid inside Fire, and the resident memory of Fire,
//      Emberlux_ and fire-saver a few seconds after they start.
//   4. The full-screen saver on a 3840x2160 screen, Wayland against X11: its
//      resident memory, and its CPU and the compositor's or X server's.
//
//   fire_saver_bench [--seconds=S] [--skip-wayland]
//
// S (default 20) is one turn of part 1 and the length of part 3's and 4's runs.
// This executable's GetTickCount, defined here, stands in for the software
// layer's: Fire calls it at each frame's start, which part 3 notes.

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/heat_field.h"
#include "engine/pixel_surface.h"
#include "fire/FrmFire.h"
#include "fire/dib_colour.h"
#include "platform/form.h"
#include "platform/system.h"
#include "saver/FrmSaver.h"
#include "support/process.h"
#include "support/sway_session.h"
// After the support headers: Xlib defines Status as a macro.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
using gui_test::Environment;
using gui_test::Process;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// CPU seconds (user + system) that process `pid` has used, from /proc.
double ProcessCpuSeconds(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return 0.0;
  char text[1024] = {};
  const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  const std::string stat(text, got);
  // The fields after the command's closing parenthesis, from the state (3) on.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0.0;
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                  &stime) != 2) {
    return 0.0;
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Resident memory of process `pid` in MB (VmRSS).
double ResidentMegabytes(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return 0.0;
  char line[256];
  double kilobytes = 0.0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::sscanf(line, "VmRSS: %lf", &kilobytes) == 1) break;
  }
  std::fclose(file);
  return kilobytes / 1024.0;
}

// An Xvfb of the bench's own, black root, ended with the object.
class Server {
 public:
  Server(const std::string& screen, bool windowManager) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    // Its complaints about display numbers in use go nowhere.
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    process_ = Process::Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-br"}, {},
                              {{fds[1], 3}, {devNull, 2}});
    close(fds[1]);
    close(devNull);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
    if (windowManager) {
      windowManager_ = Process::Spawn({"evilwm", "--fn", "fixed"}, {{"DISPLAY", display_}});
      // evilwm takes the screen at once; a moment lets it select its events.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  ~Server() {
    if (windowManager_.Started()) windowManager_.Stop(SIGTERM, std::chrono::seconds(2));
    process_.Stop(SIGTERM, std::chrono::seconds(2));
  }
  const std::string& Display() const { return display_; }
  pid_t Pid() const { return process_.Pid(); }
  Environment ProgramEnvironment() const { return {{"DISPLAY", display_}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}}; }

 private:
  Process process_;
  Process windowManager_;
  std::string display_;
};

// ---------------------------------------------------------------- part 1

// The saver's frame before it put only the band: the whole field swept and
// the whole screen put, every frame.
class WholeFieldSaver : public platform::Form {
 public:
  explicit WholeFieldSaver(platform::FormProperties properties) : Form(std::move(properties)) {}
  void Form_Load() override {
    W = ScaleWidth();
    H = ScaleHeight();
    header.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    heat = engine::MakeFireHeatField(W, H);
    pixels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 0);
    random = engine::RandomSource(engine::SecondsSinceLocalMidnight());
    engine::CreateColorTable(table, DibColour);
  }
  void Timer1_Timer() override;

 private:
  std::int32_t W = 0;
  std::int32_t H = 0;
  engine::FireHeatField heat{0, 0, 0, 0};
  std::vector<std::int32_t> pixels;
  BITMAPINFO header{};
  engine::RandomSource random{0};
  engine::ColorTable table{};
};

// The turn's frames, counted by the form after each frame.
struct Turn {
  Clock::duration warmUp{};
  Clock::duration length{};
  int out = -1;  // to the parent: 'S' when measuring starts, 'E' when it ends, then the numbers
  Clock::time_point started{};
  Clock::time_point measuredFrom{};
  double cpuFrom = 0;
  long frames = 0;
  bool measuring = false;
  bool done = false;

  void Frame() {
    const Clock::time_point now = Clock::now();
    if (started == Clock::time_point{}) started = now;
    if (!measuring && !done && now - started >= warmUp) {
      measuring = true;
      measuredFrom = now;
      cpuFrom = OwnCpuSeconds();
      frames = 0;
      if (write(out, "S", 1) != 1) std::_Exit(1);
      return;
    }
    if (!measuring) return;
    ++frames;
    if (now - measuredFrom >= length) {
      const double cpu = OwnCpuSeconds() - cpuFrom;
      const double elapsed = Seconds(now - measuredFrom);
      measuring = false;
      done = true;
      char text[128];
      const int n = std::snprintf(text, sizeof text, "E %.6f %.6f %ld\n", elapsed, cpu, frames);
      if (write(out, text, static_cast<std::size_t>(n)) != n) std::_Exit(1);
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
};

Turn turn;

void WholeFieldSaver::Timer1_Timer() {
  engine::SeedBottomRows(heat, random);
  engine::ScatterSparks(heat, random);
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels.data()), static_cast<std::ptrdiff_t>(W) * 4};
  engine::PropagateAndMap(heat, table, surface);
  SetDIBitsToDevice(hDC(), 0, 0, static_cast<DWORD>(W), static_cast<DWORD>(H), 0, 0, 0, static_cast<UINT>(H),
                    pixels.data(), &header, DIB_RGB_COLORS);
  turn.Frame();
}

class CountedSaver : public FrmSaver {
 public:
  using FrmSaver::FrmSaver;
  void Timer1_Timer() override {
    FrmSaver::Timer1_Timer();
    turn.Frame();
  }
};

struct TurnResult {
  double elapsed = 0, programCpu = 0, serverCpu = 0;
  long frames = 0;
  bool ok = false;
};

bool ReadLine(int fd, std::string& line) {
  line.clear();
  char c = 0;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return true;
    line.push_back(c);
  }
  return false;
}

TurnResult RunTurn(const Server& server, bool band, double seconds) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    turn.out = fds[1];
    turn.warmUp = std::chrono::seconds(5);  // the fire rises to its height
    turn.length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const platform::FormProperties properties = FrmSaverProperties(platform::Placement::FullScreen);
    int status = 0;
    if (band) {
      CountedSaver form(properties);
      status = platform::Run(form);
    } else {
      WholeFieldSaver form(properties);
      status = platform::Run(form);
    }
    std::_Exit(status == 0 && turn.done ? 0 : 1);
  }
  close(fds[1]);
  TurnResult result;
  char mark = 0;
  if (read(fds[0], &mark, 1) == 1 && mark == 'S') {
    const double serverFrom = ProcessCpuSeconds(server.Pid());
    std::string line;
    if (ReadLine(fds[0], line) && line.rfind("E ", 0) == 0) {
      result.serverCpu = ProcessCpuSeconds(server.Pid()) - serverFrom;
      std::istringstream fields(line.substr(2));
      fields >> result.elapsed >> result.programCpu >> result.frames;
      result.ok = true;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.ok = result.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

bool FullScreenCost(double seconds) {
  std::printf("### Full screen under Xvfb: the whole-field frame against the band\n\n");
  std::printf("Two turns of %.0f s each per path (after 5 s for the fire to rise), taking turns on one X server.\n\n",
              seconds);
  std::printf("| screen | path | frames / ideal | program CPU | X server CPU | program + X server | vs whole field |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  bool ok = true;
  for (const char* screen : {"1920x1080x24", "3840x2160x24"}) {
    Server server(screen, false);
    TurnResult sums[2];
    for (int round = 0; round < 2; ++round) {
      for (const bool band : {false, true}) {
        const TurnResult r = RunTurn(server, band, seconds);
        ok = ok && r.ok;
        TurnResult& sum = sums[band ? 1 : 0];
        sum.elapsed += r.elapsed;
        sum.programCpu += r.programCpu;
        sum.serverCpu += r.serverCpu;
        sum.frames += r.frames;
      }
    }
    const std::string size = std::string(screen).substr(0, std::string(screen).rfind('x'));
    const double whole = (sums[0].programCpu + sums[0].serverCpu) / sums[0].elapsed;
    for (const bool band : {false, true}) {
      const TurnResult& s = sums[band ? 1 : 0];
      const double ideal = s.elapsed / 0.025;
      const double share = (s.programCpu + s.serverCpu) / s.elapsed;
      std::printf("| %s | %s | %ld / %.0f (%+.2f %%) | %.1f %% | %.1f %% | %.1f %% | %.3fx |\n", size.c_str(),
                  band ? "band (fire-saver)" : "whole field", s.frames, ideal,
                  100.0 * (static_cast<double>(s.frames) - ideal) / ideal, 100.0 * s.programCpu / s.elapsed,
                  100.0 * s.serverCpu / s.elapsed, 100.0 * share, share / whole);
    }
  }
  std::printf("\n");
  return ok;
}

// ---------------------------------------------------------------- part 2

// Whether the screen shows a pixel of the fire's seeded rows: red and green
// full (yellow to white), which neither the black root nor evilwm's frame has.
bool ShowsFire(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool found = false;
  if (image->bits_per_pixel == 32) {
    for (int y = attributes.height - 1; y >= 0 && !found; --y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
      for (int x = 0; x < attributes.width; ++x) {
        if ((row[x] & 0xFFFF00u) == 0xFFFF00u) {
          found = true;
          break;
        }
      }
    }
  }
  XDestroyImage(image);
  return found;
}

// Milliseconds from the start of fire-saver with `option` to its first frame
// on screen; nothing when it did not show one within 10 s.
std::optional<double> FirstFrame(const Server& server, Display* display, const std::vector<std::string>& options) {
  std::vector<std::string> command{FIRE_SAVER_EXECUTABLE};
  command.insert(command.end(), options.begin(), options.end());
  const Clock::time_point start = Clock::now();
  Process saver = Process::Spawn(command, server.ProgramEnvironment());
  std::optional<double> shown;
  while (Clock::now() - start < std::chrono::seconds(10)) {
    if (ShowsFire(display)) {
      shown = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  saver.Stop(SIGTERM, std::chrono::seconds(2));
  // The screen is black again before the next start.
  const Clock::time_point gone = Clock::now();
  while (ShowsFire(display) && Clock::now() - gone < std::chrono::seconds(5)) {
  }
  return shown;
}

bool StartUp() {
  constexpr int kStarts = 11;
  std::printf("### Start-up: from the start to the first frame on screen\n\n");
  std::printf("fire-saver on a 1024x768 Xvfb, median of %d starts each.\n\n", kStarts);
  std::printf("| window manager | a window of its own | --fullscreen | full screen / window |\n|---|---|---|---|\n");
  bool ok = true;
  for (const bool manager : {false, true}) {
    Server server("1024x768x24", manager);
    Display* display = XOpenDisplay(server.Display().c_str());
    if (display == nullptr) return false;
    double medians[2] = {};
    for (int i = 0; i < 2; ++i) {
      std::vector<double> times;
      for (int start = 0; start < kStarts; ++start) {
        const std::vector<std::string> options =
            i == 0 ? std::vector<std::string>{} : std::vector<std::string>{"--fullscreen"};
        const auto shown = FirstFrame(server, display, options);
        if (shown) {
          times.push_back(*shown);
        } else {
          ok = false;
        }
      }
      medians[i] = Median(times);
    }
    XCloseDisplay(display);
    std::printf("| %s | %.1f ms | %.1f ms | %.2fx |\n", manager ? "evilwm" : "none", medians[0], medians[1],
                medians[1] / medians[0]);
  }
  std::printf("\n");
  return ok;
}

// ---------------------------------------------------------------- part 3

struct TickProbe {
  bool inFrame = false;
  std::vector<std::int64_t> startsNs;
  Clock::time_point first{};
  Clock::time_point stopAt{};
  bool quitSent = false;
};

TickProbe ticks;

}  // namespace

// Fire calls this at the start and at the end of each frame.
DWORD GetTickCount() {
  const Clock::time_point now = Clock::now();
  if (!ticks.inFrame) {
    if (ticks.startsNs.empty()) ticks.first = now;
    ticks.startsNs.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(now - ticks.first).count());
    if (now >= ticks.stopAt && !ticks.quitSent) {
      // As a session's end does it, on either backend (SDL's on X11 turns
      // it into a quit event; the Wayland window's loop reads it).
      raise(SIGTERM);
      ticks.quitSent = true;
    }
  }
  ticks.inFrame = !ticks.inFrame;
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  return static_cast<DWORD>(static_cast<unsigned long long>(boot.tv_sec) * 1000ULL +
                            static_cast<unsigned long long>(boot.tv_nsec) / 1000000ULL);
}

namespace {

// Fire in a child process with `environment` for `seconds`; each frame's
// lateness against the 25 ms grid, in microseconds (the earliest tick taken
// as on time).
std::vector<double> TimerLateness(const Environment& environment, double seconds) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    ticks.stopAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    FrmFire form;
    const int status = platform::Run(form);
    const std::size_t count = ticks.startsNs.size();
    if (write(fds[1], &count, sizeof count) != static_cast<ssize_t>(sizeof count)) std::_Exit(1);
    const auto* bytes = reinterpret_cast<const char*>(ticks.startsNs.data());
    std::size_t left = count * sizeof(std::int64_t);
    while (left > 0) {
      const ssize_t wrote = write(fds[1], bytes, left);
      if (wrote <= 0) std::_Exit(1);
      bytes += wrote;
      left -= static_cast<std::size_t>(wrote);
    }
    std::_Exit(status);
  }
  close(fds[1]);
  std::size_t count = 0;
  std::vector<std::int64_t> starts;
  if (read(fds[0], &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count < 10'000'000) {
    starts.resize(count);
    auto* bytes = reinterpret_cast<char*>(starts.data());
    std::size_t left = count * sizeof(std::int64_t);
    while (left > 0) {
      const ssize_t got = read(fds[0], bytes, left);
      if (got <= 0) break;
      bytes += got;
      left -= static_cast<std::size_t>(got);
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  constexpr std::int64_t kSlotNs = 25'000'000;
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::int64_t slot = (starts[i] + kSlotNs / 2) / kSlotNs;
    const std::int64_t o = starts[i] - slot * kSlotNs;
    if (i == 0 || o < offset) offset = o;
  }
  std::vector<double> late;
  for (const std::int64_t s : starts) {
    const std::int64_t slot = (s - offset + kSlotNs / 2) / kSlotNs;
    late.push_back(static_cast<double>(s - offset - slot * kSlotNs) / 1e3);
  }
  return late;
}

double ResidentAfterStart(const std::vector<std::string>& command, const Environment& environment) {
  Process program = Process::Spawn(command, environment);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double megabytes = program.IsRunning() ? ResidentMegabytes(program.Pid()) : 0.0;
  program.Stop(SIGTERM, std::chrono::seconds(2));
  return megabytes;
}

bool WaylandAgainstX11(double seconds) {
  std::printf("### Wayland (headless sway) against X11 (Xvfb)\n\n");
  gui_test::SwaySession sway;
  Server x11("1024x768x24", false);
  // The Wayland programs see no X display.
  const Environment onWayland = sway.ProgramEnvironment();
  const Environment onX11 = x11.ProgramEnvironment();
  const std::vector<double> lateX11 = TimerLateness(onX11, seconds);
  const std::vector<double> lateWayland = TimerLateness(onWayland, seconds);
  std::printf("Timer1's lateness inside Fire over %.0f s (us):\n\n", seconds);
  std::printf("| display | frames | late median | late p99 |\n|---|---|---|---|\n");
  std::printf("| X11 | %zu | %.0f | %.0f |\n", lateX11.size(), Median(lateX11), Percentile(lateX11, 0.99));
  std::printf("| Wayland | %zu | %.0f | %.0f |\n", lateWayland.size(), Median(lateWayland),
              Percentile(lateWayland, 0.99));
  std::printf("\nWayland / X11, median lateness: %.2fx\n\n", Median(lateWayland) / std::max(Median(lateX11), 1.0));
  std::printf("Resident memory 3 s after the start (MB):\n\n| program | X11 | Wayland | Wayland / X11 |\n|---|---|---|---|\n");
  struct Program {
    const char* name;
    std::vector<std::string> command;
  };
  const Program programs[] = {{"Fire", {FIRE_EXECUTABLE}},
                              {"Emberlux_", {EMBERLUX_EXECUTABLE}},
                              {"fire-saver (a window of its own)", {FIRE_SAVER_EXECUTABLE}}};
  for (const Program& program : programs) {
    const double x = ResidentAfterStart(program.command, onX11);
    const double w = ResidentAfterStart(program.command, onWayland);
    std::printf("| %s | %.1f | %.1f | %.2fx |\n", program.name, x, w, w / std::max(x, 0.1));
  }
  std::printf("\n");
  return !lateX11.empty() && !lateWayland.empty();
}

// fire-saver --fullscreen on a 3840 x 2160 screen of each kind: its
// resident memory 3 s after the start, then its CPU and the display server's
// over `seconds`.
struct BigScreenRun {
  double megabytes = 0;
  double programShare = 0;
  double serverShare = 0;
};

BigScreenRun RunFullScreen(const Environment& environment, pid_t server, double seconds) {
  BigScreenRun run;
  Process saver = Process::Spawn({FIRE_SAVER_EXECUTABLE, "--fullscreen"}, environment);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  if (!saver.IsRunning()) return run;
  run.megabytes = ResidentMegabytes(saver.Pid());
  const double programFrom = ProcessCpuSeconds(saver.Pid());
  const double serverFrom = ProcessCpuSeconds(server);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  run.programShare = (ProcessCpuSeconds(saver.Pid()) - programFrom) / seconds;
  run.serverShare = (ProcessCpuSeconds(server) - serverFrom) / seconds;
  saver.Stop(SIGTERM, std::chrono::seconds(2));
  return run;
}

bool BigScreenWaylandAgainstX11(double seconds) {
  std::printf("### The full-screen saver on a 3840 x 2160 screen: Wayland (headless sway) against X11 (Xvfb)\n\n");
  std::printf("`fire-saver --fullscreen`, resident memory 3 s after the start, then CPU over %.0f s as a share of "
              "one core:\n\n",
              seconds);
  std::printf("| display | resident memory | program CPU | compositor or X server CPU |\n|---|---|---|---|\n");
  BigScreenRun x11;
  {
    Server server("3840x2160x24", false);
    x11 = RunFullScreen(server.ProgramEnvironment(), server.Pid(), seconds);
  }
  BigScreenRun wayland;
  {
    gui_test::SwaySession sway(1, std::chrono::seconds(20), 3840, 2160);
    wayland = RunFullScreen(sway.ProgramEnvironment(), sway.Pid(), seconds);
  }
  for (const auto& [name, run] : {std::pair{"X11", x11}, std::pair{"Wayland", wayland}}) {
    std::printf("| %s | %.1f MB | %.1f %% | %.1f %% |\n", name, run.megabytes, 100.0 * run.programShare,
                100.0 * run.serverShare);
  }
  std::printf("\nWayland / X11: resident memory %.2fx, program CPU %.2fx\n\n",
              wayland.megabytes / std::max(x11.megabytes, 0.1), wayland.programShare / std::max(x11.programShare, 1e-6));
  return x11.megabytes > 0 && wayland.megabytes > 0;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20;
  bool wayland = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
      char* end = nullptr;
      seconds = std::strtod(argv[i] + 10, &end);
      if (end == argv[i] + 10 || *end != '\0' || !(seconds > 0) || seconds > 3600) {
        std::fprintf(stderr, "fire_saver_bench: --seconds wants a number of seconds up to 3600\n");
        return 2;
      }
    } else if (std::strcmp(argv[i], "--skip-wayland") == 0) {
      wayland = false;
    } else {
      std::fprintf(stderr, "usage: fire_saver_bench [--seconds=S] [--skip-wayland]\n");
      return 2;
    }
  }
  // The processor the figures are for.
  if (std::FILE* info = std::fopen("/proc/cpuinfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, info) != nullptr) {
      if (std::strncmp(line, "model name", 10) == 0) {
        const char* name = std::strchr(line, ':');
        std::printf("Processor:%s\n", name != nullptr ? name + 1 : line);
        break;
      }
    }
    std::fclose(info);
  }
  bool ok = FullScreenCost(seconds);
  ok = StartUp() && ok;
  if (wayland) ok = WaylandAgainstX11(seconds) && ok;
  if (wayland) ok = BigScreenWaylandAgainstX11(seconds) && ok;
  if (!ok) {
    std::fprintf(stderr, "fire_saver_bench: a run did not finish as it should\n");
    return 1;
  }
  return 0;
}
