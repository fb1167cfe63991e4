// fire_terminal_bench: what Fire costs in a terminal.
//   1. The painter alone, on Fire's own frames (the field burning, 200
//      frames in): bytes and CPU per frame of the painted changes against a
//      full repaint of every cell of the same frames (sent plainly, and by
//      the painter after forgetting the screen), at 80 x 24, 200 x 60 and
//      400 x 120 cells, in 24-bit colour and in the 256-colour palette.
//   2. The running program: `Fire --terminal` on a pseudo-terminal drained
//      by this program, for S seconds at each size, against Fire's X11
//      window (494 x 368) on the display given, each measured by the CPU time
//      the child used per second and per frame drawn, after its first second
//      (the start-up). The runs are taken in R rounds, each round the window
//      and then every terminal size, so that the figures compared come from
//      the same minutes; each figure is the median of its rounds, printed
//      with its spread.
//   3. The floor under each terminal run: the same size's frames, painted
//      beforehand, sent every 25 ms through the program's terminal device by
//      a child that does nothing else, in the same rounds: what the
//      pseudo-terminal alone costs for those bytes.
//
//   fire_terminal_bench --fire=PATH [--display=:N] [--seconds=S] [--rounds=R]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/pixel_surface.h"
#include "engine/random_source.h"
#include "fire/dib_colour.h"
#include "platform/terminal/cell_painter.h"
#include "platform/terminal/terminal_device.h"

namespace {

using platform::terminal::CellPainter;
using platform::terminal::ColourMode;
using Clock = std::chrono::steady_clock;

struct Size {
  int columns;
  int rows;
};
constexpr Size kSizes[] = {{80, 24}, {200, 60}, {400, 120}};

double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// A full repaint as a plain renderer sends it: every cell, each row from
// its first column, each cell with both of its colours.
std::size_t PlainRepaintBytes(const std::vector<std::uint32_t>& pixels, int width, Size size, ColourMode mode) {
  std::string out = "\x1b[?2026h";
  char cell[96];
  const auto colour = [&](std::uint32_t pixel, bool fg, char* at) {
    if (mode == ColourMode::Palette256) return std::sprintf(at, "%d;5;%d", fg ? 38 : 48, 16 + static_cast<int>(pixel % 240));
    return std::sprintf(at, "%d;2;%u;%u;%u", fg ? 38 : 48, pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
  };
  for (int row = 1; row < size.rows; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + ";1H";
    for (int column = 0; column < size.columns; ++column) {
      const std::uint32_t top = pixels[static_cast<std::size_t>(2 * (row - 1) * width + column)];
      const std::uint32_t bottom = pixels[static_cast<std::size_t>((2 * (row - 1) + 1) * width + column)];
      int n = std::sprintf(cell, "\x1b[");
      n += colour(top, true, cell + n);
      cell[n++] = ';';
      n += colour(bottom, false, cell + n);
      n += std::sprintf(cell + n, "m\xE2\x96\x80");
      out.append(cell, static_cast<std::size_t>(n));
    }
  }
  out += "\x1b[?2026l";
  return out.size();
}

struct PainterResult {
  double changedBytes = 0;
  double fullBytes = 0;
  double plainBytes = 0;
  double changedCells = 0;
  double changedMicros = 0;
  double fullMicros = 0;
};

// Fire's field burning at a terminal's size (its columns, two pixels a
// row below the caption bar), seeded as every run here is.
class BurningFire {
 public:
  explicit BurningFire(Size size)
      : width_(size.columns),
        height_(2 * (size.rows - 1)),
        heat_(engine::MakeFireHeatField(width_, height_)),
        pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {
    engine::CreateColorTable(table_, DibColour);
  }
  // The next frame, into Pixels().
  void Step() {
    engine::SeedBottomRows(heat_, random_);
    engine::ScatterSparks(heat_, random_);
    engine::PropagateAndMap(heat_, table_, engine::PixelSurface{reinterpret_cast<std::byte*>(pixels_.data()), Pitch()});
  }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
  int Width() const { return width_; }
  platform::terminal::Picture Frame() const {
    return {reinterpret_cast<const std::byte*>(pixels_.data()), Pitch(), width_, height_};
  }

 private:
  std::ptrdiff_t Pitch() const { return static_cast<std::ptrdiff_t>(width_) * 4; }
  int width_;
  int height_;
  engine::ColorTable table_{};
  engine::FireHeatField heat_;
  engine::RandomSource random_{12345};
  std::vector<std::uint32_t> pixels_;
};

// The frames painted before any is measured: the field is burning by then.
constexpr int kWarmFrames = 200;

// Fire's frames at the size, each painted twice: by a painter that sends
// what changed and by one that forgets the screen before every frame.
PainterResult MeasurePainter(Size size, ColourMode mode) {
  BurningFire fire(size);
  const platform::terminal::Picture picture = fire.Frame();
  CellPainter changed(mode, size.columns, size.rows, true);
  CellPainter full(mode, size.columns, size.rows, true);
  std::string out;
  out.reserve(1 << 22);
  constexpr int kMeasured = 400;
  PainterResult result;
  for (int frame = 0; frame < kWarmFrames + kMeasured; ++frame) {
    fire.Step();
    const bool measured = frame >= kWarmFrames;
    out.clear();
    double t0 = ThreadCpuMicroseconds();
    changed.Paint(picture, 0, "1", out);
    double t1 = ThreadCpuMicroseconds();
    if (measured) {
      result.changedBytes += static_cast<double>(out.size());
      result.changedMicros += t1 - t0;
    }
    out.clear();
    t0 = ThreadCpuMicroseconds();
    full.Invalidate();
    full.Paint(picture, 0, "1", out);
    t1 = ThreadCpuMicroseconds();
    if (measured) {
      result.fullBytes += static_cast<double>(out.size());
      result.fullMicros += t1 - t0;
      result.plainBytes += static_cast<double>(PlainRepaintBytes(fire.Pixels(), fire.Width(), size, mode));
    }
  }
  result.changedBytes /= kMeasured;
  result.fullBytes /= kMeasured;
  result.plainBytes /= kMeasured;
  result.changedMicros /= kMeasured;
  result.fullMicros /= kMeasured;
  return result;
}

struct RunResult {
  bool ok = false;
  double cpuMsPerSecond = 0;
  double frames = 0;  // drawn, per second
  double bytesPerSecond = 0;
  bool sharedMemory = false;  // the window: a System V segment attached
};

constexpr double kStartUpSeconds = 1.0;

// The CPU time the whole process `pid` has used so far (every thread, those
// ended too), in milliseconds; -1 when it cannot be read.
double ProcessCpuMs(pid_t pid) {
  clockid_t clock{};
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Ends the child with SIGTERM (SIGKILL after 5 s) and reaps it.
void End(pid_t pid, const std::function<void()>& drain) {
  kill(pid, SIGTERM);
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    drain();
  }
}

// Runs `drain` through the start-up, then measures the child's CPU time over
// `seconds`; false when it could not be read (the child ended early).
bool MeasureSteady(pid_t pid, double seconds, const std::function<void()>& drain,
                   const std::function<void()>& steady, double& cpuMs) {
  const auto start = Clock::now() + std::chrono::duration<double>(kStartUpSeconds);
  while (Clock::now() < start) drain();
  const double before = ProcessCpuMs(pid);
  steady();
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) drain();
  const double after = ProcessCpuMs(pid);
  cpuMs = after - before;
  return before >= 0 && after >= 0;
}

// Fire's frames at the terminal's size as the painter sends them, after
// the warm-up: what the floor run sends in a loop.
std::vector<std::string> PaintedFrames(Size size, ColourMode mode, int count) {
  BurningFire fire(size);
  CellPainter painter(mode, size.columns, size.rows, true);
  std::vector<std::string> frames;
  for (int frame = 0; frame < kWarmFrames + count; ++frame) {
    fire.Step();
    std::string out;
    painter.Paint(fire.Frame(), 0, "1", out);
    if (frame >= kWarmFrames) frames.push_back(std::move(out));
  }
  return frames;
}

// Sends `frames` over and over, one each 25 ms (Fire's timer), through the
// program's own terminal device, and does nothing else: what the terminal
// alone costs the program for that many bytes. Runs in a child; never
// returns.
[[noreturn]] void SendFramesForever(const std::vector<std::string>& frames) {
  platform::terminal::TerminalDevice device;
  std::string problem;
  if (frames.empty() || !device.Open(problem)) _exit(126);
  device.Enter();
  auto next = Clock::now();
  for (std::size_t i = 0;; i = (i + 1) % frames.size()) {
    next += std::chrono::milliseconds(25);
    device.Queue(std::string_view(frames[i]));
    while (device.HasQueued()) {
      if (!device.Send(problem)) _exit(0);
      if (!device.HasQueued()) break;
      pollfd out{device.Fd(), POLLOUT, 0};
      poll(&out, 1, 25);
    }
    std::this_thread::sleep_until(next);
  }
}

// Starts `child` on a new pseudo-terminal of `size` (its standard input and
// output; standard error to /dev/null), drains the terminal's output,
// counting the frames, and measures the child's CPU.
RunResult RunOnTerminal(Size size, double seconds, const std::function<void()>& child) {
  RunResult result;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
  const std::string slave = ptsname(master);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(size.columns);
  ws.ws_row = static_cast<unsigned short>(size.rows);
  ioctl(master, TIOCSWINSZ, &ws);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    child();
    _exit(127);
  }
  std::vector<char> buffer(1 << 16);
  double bytes = 0;
  double frames = 0;
  std::string tail;
  const auto drain = [&] {
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 5) > 0) {
      const ssize_t got = read(master, buffer.data(), buffer.size());
      if (got <= 0) return;
      bytes += static_cast<double>(got);
      tail.append(buffer.data(), static_cast<std::size_t>(got));
      for (std::size_t at = tail.find("\x1b[?2026l"); at != std::string::npos; at = tail.find("\x1b[?2026l", at + 1)) {
        frames += 1;
      }
      tail.erase(0, tail.size() > 7 ? tail.size() - 7 : 0);
    }
  };
  double cpu = 0;
  result.ok = MeasureSteady(pid, seconds, drain, [&] { bytes = frames = 0; }, cpu);
  End(pid, drain);
  close(master);
  result.cpuMsPerSecond = cpu / seconds;
  result.frames = frames / seconds;
  result.bytesPerSecond = bytes / seconds;
  return result;
}

RunResult RunInTerminal(const std::string& fire, Size size, ColourMode mode, double seconds) {
  return RunOnTerminal(size, seconds, [&] {
    if (mode == ColourMode::TrueColour) {
      setenv("COLORTERM", "truecolor", 1);
    } else {
      unsetenv("COLORTERM");
    }
    execl(fire.c_str(), fire.c_str(), "--terminal", static_cast<char*>(nullptr));
  });
}

RunResult RunFloor(Size size, ColourMode mode, double seconds) {
  const std::vector<std::string> frames = PaintedFrames(size, mode, 400);
  return RunOnTerminal(size, seconds, [&] { SendFramesForever(frames); });
}

// Whether the process has a System V shared-memory segment mapped (how
// MIT-SHM images reach the server).
bool MapsSharedMemory(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/SYSV") != std::string::npos) return true;
  }
  return false;
}

RunResult RunInWindow(const std::string& fire, const std::string& display, double seconds) {
  RunResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    execl(fire.c_str(), fire.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto wait = [] { usleep(5000); };
  double cpu = 0;
  result.ok = MeasureSteady(pid, seconds, wait, [&] { result.sharedMemory = MapsSharedMemory(pid); }, cpu);
  End(pid, wait);
  result.cpuMsPerSecond = cpu / seconds;
  result.frames = 40;
  return result;
}

// One program's figures over the rounds: the median and the spread.
struct Runs {
  std::vector<RunResult> each;
  bool Complete(std::size_t rounds) const {
    return each.size() == rounds && std::all_of(each.begin(), each.end(), [](const RunResult& r) { return r.ok; });
  }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double Median(double RunResult::*field) const {
    std::vector<double> v;
    for (const RunResult& r : each) v.push_back(r.*field);
    return Median(v);
  }
  double Least() const {
    double m = each.front().cpuMsPerSecond;
    for (const RunResult& r : each) m = std::min(m, r.cpuMsPerSecond);
    return m;
  }
  double Most() const {
    double m = each.front().cpuMsPerSecond;
    for (const RunResult& r : each) m = std::max(m, r.cpuMsPerSecond);
    return m;
  }
};

std::string Option(int argc, char** argv, const char* name, const char* fallback) {
  const std::string prefix = std::string("--") + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return argv[i] + prefix.size();
  }
  return fallback;
}

std::string Processor() {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string fire = Option(argc, argv, "fire", "");
  const std::string display = Option(argc, argv, "display", "");
  const double seconds = std::atof(Option(argc, argv, "seconds", "10").c_str());
  std::printf("Fire in a terminal, on %s\n\n", Processor().c_str());
  std::printf("The painter on Fire's frames (after 200 frames, mean of 400): the changed cells against a full\n"
              "repaint of every cell, sent plainly (each cell its two colours) and by the painter itself\n"
              "(a colour pair at a time):\n\n");
  std::printf("| cells | colours | changed bytes/frame | plain full repaint | ratio | painter's full repaint | ratio |"
              " changed µs/frame | full µs/frame |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Size size : kSizes) {
    for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256}) {
      const PainterResult r = MeasurePainter(size, mode);
      std::printf("| %d × %d | %s | %.0f | %.0f | %.2f× | %.0f | %.2f× | %.0f | %.0f |\n", size.columns, size.rows,
                  mode == ColourMode::TrueColour ? "24-bit" : "256", r.changedBytes, r.plainBytes,
                  r.changedBytes / r.plainBytes, r.fullBytes, r.changedBytes / r.fullBytes, r.changedMicros,
                  r.fullMicros);
    }
  }
  if (fire.empty()) return 0;
  const int rounds = std::max(1, std::atoi(Option(argc, argv, "rounds", "3").c_str()));
  constexpr std::size_t kRuns = std::size(kSizes) * 2;
  Runs window;
  Runs terminal[kRuns];
  Runs floors[kRuns];
  for (int round = 0; round < rounds; ++round) {
    if (!display.empty()) window.each.push_back(RunInWindow(fire, display, seconds));
    std::size_t run = 0;
    for (const Size size : kSizes) {
      for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256}) {
        terminal[run].each.push_back(RunInTerminal(fire, size, mode, seconds));
        floors[run++].each.push_back(RunFloor(size, mode, seconds));
      }
    }
  }
  const auto count = static_cast<std::size_t>(rounds);
  const double windowCpu = window.Complete(count) ? window.Median(&RunResult::cpuMsPerSecond) : 0;
  const bool windowMeasured = windowCpu > 0;
  // A figure against the window's, or "-" when the window was not measured.
  const auto againstWindow = [&](double cpu) {
    char against[32] = "-";
    if (windowMeasured) std::snprintf(against, sizeof against, "%.2f×", cpu / windowCpu);
    return std::string(against);
  };
  std::printf("\nThe running program, %d rounds of %.0f s a run, each round the X11 window and then every terminal\n"
              "size; the CPU time of the whole process (every thread), from its first second on (its start-up\n"
              "left out). Each figure is the median of the rounds, its least and most beside it; the ratio is of\n"
              "the medians:\n\n",
              rounds, seconds);
  std::printf("| where | colours | frames drawn/s | bytes/s | CPU ms/s | least-most | CPU µs/frame |"
              " against the X11 window |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|\n");
  std::size_t run = 0;
  for (const Size size : kSizes) {
    for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256}) {
      const Runs& r = terminal[run++];
      if (!r.Complete(count)) continue;
      const double cpu = r.Median(&RunResult::cpuMsPerSecond);
      const double frames = r.Median(&RunResult::frames);
      std::printf("| terminal %d × %d | %s | %.1f | %.0f | %.1f | %.1f-%.1f | %.0f | %s |\n", size.columns,
                  size.rows, mode == ColourMode::TrueColour ? "24-bit" : "256", frames,
                  r.Median(&RunResult::bytesPerSecond), cpu, r.Least(), r.Most(),
                  frames > 0 ? cpu * 1e3 / frames : 0.0, againstWindow(cpu).c_str());
    }
  }
  if (windowMeasured) {
    const bool shared = std::all_of(window.each.begin(), window.each.end(), [](const RunResult& r) { return r.sharedMemory; });
    std::printf("| X11 window 494 × 368 (%s, %s) | 24-bit | 40 (timer) | - | %.1f | %.1f-%.1f | %.0f | 1.00× |\n",
                display.c_str(), shared ? "MIT-SHM" : "no MIT-SHM", windowCpu, window.Least(), window.Most(),
                windowCpu * 1e3 / 40);
  }
  std::printf("\nThe floor under each terminal run: Fire's frames at that size, painted beforehand, sent by a\n"
              "child that does nothing else, one every 25 ms through the program's own terminal device and\n"
              "drained the same way, in the same rounds (each right after the program's run). Its CPU is what\n"
              "the pseudo-terminal alone costs a program for that many bytes:\n\n");
  std::printf("| cells | colours | bytes/s | floor CPU ms/s | least-most | the program against it |"
              " floor against the X11 window |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|\n");
  run = 0;
  for (const Size size : kSizes) {
    for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256}) {
      const Runs& program = terminal[run];
      const Runs& r = floors[run++];
      if (!r.Complete(count) || !program.Complete(count)) continue;
      const double cpu = r.Median(&RunResult::cpuMsPerSecond);
      std::printf("| %d × %d | %s | %.0f | %.1f | %.1f-%.1f | %.2f× | %s |\n", size.columns, size.rows,
                  mode == ColourMode::TrueColour ? "24-bit" : "256", r.Median(&RunResult::bytesPerSecond), cpu,
                  r.Least(), r.Most(), cpu > 0 ? program.Median(&RunResult::cpuMsPerSecond) / cpu : 0.0,
                  againstWindow(cpu).c_str());
    }
  }
  if (!windowMeasured) return 0;
  // Round by round, the 200 x 60 24-bit run against the window run just before it.
  const Runs& compared = terminal[2];
  if (!compared.Complete(count) || !floors[2].Complete(count)) return 0;
  std::printf("\nRound by round, 200 × 60 in 24-bit colour against the window:\n\n");
  std::printf("| round | terminal CPU ms/s | its floor ms/s | X11 window CPU ms/s | terminal against the window |"
              " floor against the window |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  const Runs& comparedFloor = floors[2];
  for (std::size_t i = 0; i < count; ++i) {
    const double t = compared.each[i].cpuMsPerSecond;
    const double f = comparedFloor.each[i].cpuMsPerSecond;
    const double w = window.each[i].cpuMsPerSecond;
    std::printf("| %zu | %.1f | %.1f | %.1f | %.2f× | %.2f× |\n", i + 1, t, f, w, w > 0 ? t / w : 0.0, w > 0 ? f / w : 0.0);
  }
  return 0;
}
