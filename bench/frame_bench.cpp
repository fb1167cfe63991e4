// fire_frame_bench: the whole frame inside the running programs, in their
// real windows, and Timer1's punctuality. Each program runs for a while on
// an X server with MIT-SHM (the shared-memory present) and on one without
// (SDL's window surface, the fallback), all four at once, each in a child
// process of its own; then the parent prints, per program and route:
//   whole    from the frame's first GetTickCount to its second,
//   present  the device context's present hook (the put on screen),
//   step     whole minus present (seeding, sparks, sweep; Fire's copy of
//            its pixels into the window, Emberlux_'s lock and composite),
// each as median and 99th percentile, and the ticks' lateness against
// their 25 ms grid with the count of frames against the ideal. The ratio
// of the whole frame on the two routes is measured in the same run.
//
//   fire_frame_bench --shm-display=:N --plain-display=:M [--seconds=S]
//
// (scripts/bench starts the two servers.) This executable's GetTickCount,
// defined here, stands in for the software layer's: it reads the same
// counter and notes the precise time of each call.

#include <SDL.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emberlux/frmFire.h"
#include "fire/FrmFire.h"
#include "platform/form.h"
#include "platform/sdl/form_impl.h"
#include "platform/system.h"

namespace {

using Clock = std::chrono::steady_clock;

struct FrameSample {
  std::int64_t startNs = 0;    // the first GetTickCount, from the first frame's
  std::int64_t wholeNs = 0;    // first to second GetTickCount
  std::int64_t presentNs = 0;  // inside the present hook
};

// What the child records while its form runs.
struct Probe {
  platform::Form* form = nullptr;
  Clock::time_point stopAt{};
  bool hooked = false;
  HDC__::PresentHook present = nullptr;
  bool inFrame = false;
  Clock::time_point frameStart{};
  Clock::duration presentTime{};
  std::vector<FrameSample> samples;
  Clock::time_point first{};
  bool quitSent = false;
  bool sharedMemory = false;
};

Probe probe;

void TimedPresent(HDC__& dc, int x, int y, int width, int height) {
  const Clock::time_point before = Clock::now();
  probe.present(dc, x, y, width, height);
  probe.presentTime += Clock::now() - before;
}

// Wraps the window's present hook, once the window exists.
void HookPresent() {
  if (probe.hooked || probe.form == nullptr) return;
  HDC__& dc = probe.form->GetImpl().dc;
  if (dc.presentHook == nullptr) return;
  probe.present = dc.presentHook;
  dc.presentHook = TimedPresent;
  probe.sharedMemory = probe.form->GetImpl().x11Image != nullptr;
  probe.hooked = true;
}

std::int64_t Ns(Clock::duration d) { return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(); }

}  // namespace

// The programs call GetTickCount twice a frame: at its start and at its end.
DWORD GetTickCount() {
  const Clock::time_point now = Clock::now();
  if (!probe.inFrame) {
    HookPresent();
    probe.inFrame = true;
    probe.frameStart = now;
    probe.presentTime = {};
    if (probe.samples.empty()) probe.first = now;
  } else {
    probe.inFrame = false;
    probe.samples.push_back({Ns(probe.frameStart - probe.first), Ns(now - probe.frameStart), Ns(probe.presentTime)});
    if (now >= probe.stopAt && !probe.quitSent) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      probe.quitSent = true;
    }
  }
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  return static_cast<DWORD>(static_cast<unsigned long long>(boot.tv_sec) * 1000ULL +
                            static_cast<unsigned long long>(boot.tv_nsec) / 1000000ULL);
}

namespace {

struct Run {
  std::string program;
  bool sharedMemoryServer = false;
  pid_t pid = -1;
  int pipe = -1;
  bool usedSharedMemory = false;
  std::vector<FrameSample> samples;
};

template <typename FormType>
int RunChild(const std::string& display, double seconds, int out) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  FormType form;
  probe.form = &form;
  probe.stopAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const int status = platform::Run(form);
  const char used = probe.sharedMemory ? 1 : 0;
  const std::size_t count = probe.samples.size();
  if (write(out, &used, 1) != 1 || write(out, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return 1;
  const auto* bytes = reinterpret_cast<const char*>(probe.samples.data());
  std::size_t left = count * sizeof(FrameSample);
  while (left > 0) {
    const ssize_t wrote = write(out, bytes, left);
    if (wrote <= 0) return 1;
    bytes += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  return status;
}

bool ReadAll(int fd, void* to, std::size_t size) {
  auto* bytes = static_cast<char*>(to);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

struct Summary {
  double wholeMedian = 0, wholeP99 = 0, stepMedian = 0, stepP99 = 0, presentMedian = 0, presentP99 = 0;
  double lateMedian = 0, lateP99 = 0;
  std::size_t frames = 0, ideal = 0;
};

// Lateness against the grid the ticks were meant for: slot k of 25 ms after
// the first tick's slot, placed where its earliest tick allows (the grid's
// start inside the program is not visible here; the earliest tick is taken
// as on time).
Summary Summarise(const std::vector<FrameSample>& samples) {
  Summary s;
  s.frames = samples.size();
  if (samples.empty()) return s;
  std::vector<double> whole, step, present, late;
  constexpr std::int64_t kSlotNs = 25'000'000;
  std::int64_t offset = 0;
  bool firstOffset = true;
  for (const FrameSample& f : samples) {
    whole.push_back(static_cast<double>(f.wholeNs) / 1e3);
    present.push_back(static_cast<double>(f.presentNs) / 1e3);
    step.push_back(static_cast<double>(f.wholeNs - f.presentNs) / 1e3);
    const std::int64_t slot = (f.startNs + kSlotNs / 2) / kSlotNs;
    const std::int64_t o = f.startNs - slot * kSlotNs;
    if (firstOffset || o < offset) offset = o;
    firstOffset = false;
  }
  for (const FrameSample& f : samples) {
    const std::int64_t slot = (f.startNs - offset + kSlotNs / 2) / kSlotNs;
    late.push_back(static_cast<double>(f.startNs - offset - slot * kSlotNs) / 1e3);
  }
  s.wholeMedian = Percentile(whole, 0.5);
  s.wholeP99 = Percentile(whole, 0.99);
  s.stepMedian = Percentile(step, 0.5);
  s.stepP99 = Percentile(step, 0.99);
  s.presentMedian = Percentile(present, 0.5);
  s.presentP99 = Percentile(present, 0.99);
  s.lateMedian = Percentile(late, 0.5);
  s.lateP99 = Percentile(late, 0.99);
  s.ideal = static_cast<std::size_t>(samples.back().startNs / kSlotNs) + 1;
  return s;
}

bool Option(const char* arg, const char* name, std::string& value) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(arg, name, length) != 0 || arg[length] != '=') return false;
  value = arg + length + 1;
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: fire_frame_bench --shm-display=DISPLAY --plain-display=DISPLAY [--seconds=S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string shmDisplay, plainDisplay, secondsText = "60";
  for (int i = 1; i < argc; ++i) {
    if (!Option(argv[i], "--shm-display", shmDisplay) && !Option(argv[i], "--plain-display", plainDisplay) &&
        !Option(argv[i], "--seconds", secondsText)) {
      return Usage();
    }
  }
  char* end = nullptr;
  const double seconds = std::strtod(secondsText.c_str(), &end);
  if (shmDisplay.empty() || plainDisplay.empty() || end == secondsText.c_str() || *end != '\0' || !(seconds > 0.0) ||
      seconds > 3600.0) {
    return Usage();
  }
  std::vector<Run> runs;
  for (const char* program : {"Fire", "Emberlux_"}) {
    for (const bool shm : {true, false}) {
      Run run;
      run.program = program;
      run.sharedMemoryServer = shm;
      runs.push_back(run);
    }
  }
  for (Run& run : runs) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    run.pid = fork();
    if (run.pid == 0) {
      close(fds[0]);
      const std::string& display = run.sharedMemoryServer ? shmDisplay : plainDisplay;
      _exit(run.program == "Fire" ? RunChild<FrmFire>(display, seconds, fds[1])
                                  : RunChild<frmFire>(display, seconds, fds[1]));
    }
    close(fds[1]);
    run.pipe = fds[0];
  }
  bool ok = true;
  for (Run& run : runs) {
    char used = 0;
    std::size_t count = 0;
    if (ReadAll(run.pipe, &used, 1) && ReadAll(run.pipe, &count, sizeof count) && count < 10'000'000) {
      run.samples.resize(count);
      ok = ReadAll(run.pipe, run.samples.data(), count * sizeof(FrameSample)) && ok;
      run.usedSharedMemory = used != 0;
    } else {
      ok = false;
    }
    close(run.pipe);
    int status = 0;
    waitpid(run.pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (!ok) {
    std::fprintf(stderr, "fire_frame_bench: a program did not run to the end\n");
    return 1;
  }
  std::printf("### The whole frame in the running programs\n\n"
              "Both programs at 494x368 for %.0f s each, on a server with MIT-SHM and on one without, all four at\n"
              "once. From a frame's first `GetTickCount` to its second: present is the device context's present\n"
              "hook, step the rest. Timer1's lateness is against the 25 ms grid placed at the earliest tick; ideal\n"
              "is the number of slots in the run. Median / 99th percentile in microseconds.\n\n",
              seconds);
  std::printf("| program | present route | frames | ideal | whole | step | present | Timer1 late |\n"
              "|---|---|---:|---:|---:|---:|---:|---:|\n");
  double wholeOf[2][2] = {};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    const Summary s = Summarise(run.samples);
    wholeOf[i / 2][i % 2] = s.wholeMedian;
    std::printf("| %s | %s | %zu | %zu | %.0f / %.0f | %.0f / %.0f | %.0f / %.0f | %.0f / %.0f |\n",
                run.program.c_str(), run.usedSharedMemory ? "X11 MIT-SHM, no wait" : "SDL window surface", s.frames,
                s.ideal, s.wholeMedian, s.wholeP99, s.stepMedian, s.stepP99, s.presentMedian, s.presentP99,
                s.lateMedian, s.lateP99);
  }
  std::printf("\nWhole frame, MIT-SHM / SDL window surface (medians): Fire %.2fx, Emberlux_ %.2fx\n",
              wholeOf[0][0] / wholeOf[0][1], wholeOf[1][0] / wholeOf[1][1]);
  return 0;
}
