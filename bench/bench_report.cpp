// Runs the registered benchmarks, then prints the ratios between runs of this process:
// fast sweep over plain loop, and fast sweep over the memory floor (with
// --benchmark_repetitions, from the fastest repetition of each).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_results.h"

// Times pass through one process-wide map: the reporter fills it while the benchmarks run, and the
// summary printers read it afterwards by rebuilding the exact benchmark names. The runs must
// therefore finish before a summary is printed, and a renamed benchmark drops out of its table
// unless the name here changes too. A time that was not measured reads as 0.0, so a filtered run
// prints only the tables it has data for.
std::map<std::string, double>& BenchResults() {
  static std::map<std::string, double> results;
  return results;
}

namespace {

// The console report, keeping each run's time per iteration as well.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates such as the standard deviation carry the same run name as the repetitions, so a
      // small one would otherwise win as the fastest time.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // The adjusted time is in the run's own unit: 250 us becomes 250 * 1e9 / 1e6 = 250000 ns.
      const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      // With repetitions, the fastest: the least disturbed by other work.
      const auto [it, fresh] = BenchResults().emplace(run.run_name.str(), ns);
      if (!fresh && ns < it->second) it->second = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Looks up without inserting, so asking for a missing name adds no zero entry to the map.
double Find(const std::string& name) {
  const auto it = BenchResults().find(name);
  return it == BenchResults().end() ? 0.0 : it->second;
}

void PrintStepSummary() {
  const char* variants[] = {"Fire", "Emberlux"};
  const char* sizes[] = {"494x368", "1920x1080", "3840x2160"};
  const char* kernels[] = {"avx2", "sse2", "vector", "scalar"};
  const char* contents[] = {"burning", "random"};
  bool any = false;
  for (const auto& [name, ns] : BenchResults()) any = any || name.rfind("Fast/", 0) == 0;
  if (!any) return;
  std::printf("\nFrame step, per frame (same run); burning = a field after 300 real frames, as a window\n"
              "sweeps; random = every cell 0 ... 255, nothing cold to pass over (the worst case):\n");
  std::printf("%-9s %-10s %-8s %-7s %12s %12s %12s %9s %11s\n", "variant", "size", "content", "kernel", "reference",
              "fast", "floor", "speedup", "fast/floor");
  for (const char* variant : variants) {
    for (const char* size : sizes) {
      const std::string base = std::string(variant) + "/" + size;
      // The floor depends on variant and size alone, so content and kernel rows share it. Without
      // it the row still prints, with a ratio of 0.00x.
      const double floor = Find("MemoryFloor/" + base);
      for (const char* content : contents) {
        const double reference = Find("Reference/" + base + "/" + content);
        for (const char* kernel : kernels) {
          const double fast = Find("Fast/" + base + "/" + content + "/" + kernel);
          // Skips kernels that did not run, and keeps zero out of the speedup's divisor.
          if (fast <= 0.0 || reference <= 0.0) continue;
          std::printf("%-9s %-10s %-8s %-7s %9.1f us %9.1f us %9.1f us %8.1fx %10.2fx\n", variant, size, content,
                      kernel, reference / 1e3, fast / 1e3, floor / 1e3, reference / fast,
                      floor > 0.0 ? fast / floor : 0.0);
        }
      }
    }
  }
}

void PrintPresentSummary() {
  bool header = false;
  for (const auto& [name, ns] : BenchResults()) {
    // The slash keeps the "PresentCopy/" entries from getting rows of their own.
    if (name.rfind("Present/", 0) != 0) continue;
    // Takes the group after the 8 characters of "Present/": "Present/DIB/SetDIBitsToDevice" gives
    // "DIB", hence "PresentCopy/DIB".
    const std::string copy = "PresentCopy/" + name.substr(8, name.find('/', 8) - 8);
    const double floor = Find(copy);
    if (!header) {
      std::printf("\nPresent path, per frame (same run):\n%-40s %12s %12s %11s\n", "step", "time", "copy", "time/copy");
      header = true;
    }
    std::printf("%-40s %9.3f us %9.3f us %10.3fx\n", name.c_str(), ns / 1e3, floor / 1e3, floor > 0.0 ? ns / floor : 0.0);
  }
  const double shm = Find("Present/Route/X11ShmPutAndCompletion");
  const double sdl = Find("Present/Route/SdlWindowSurface");
  // Below 1 the shared-memory put is the quicker route.
  if (shm > 0.0 && sdl > 0.0) {
    std::printf("X11 shared-memory put with its completion / SDL's window surface: %.3fx\n", shm / sdl);
  }
}

void PrintSeedingSummary() {
  bool header = false;
  for (const char* variant : {"Fire", "Emberlux"}) {
    const std::string base = std::string("Seeding/") + variant + "/494x368/";
    const double interface = Find(base + "interface");
    const double direct = Find(base + "direct");
    // A speedup needs both times, so a variant with only one gets no row.
    if (interface <= 0.0 || direct <= 0.0) continue;
    if (!header) {
      std::printf("\nSeeding and sparks, per frame at 494x368 (same run):\n%-9s %14s %12s %9s\n", "variant",
                  "virtual call", "direct", "speedup");
      header = true;
    }
    std::printf("%-9s %11.2f us %9.2f us %8.1fx\n", variant, interface / 1e3, direct / 1e3, interface / direct);
  }
}

void PrintCompositeSummary() {
  const double baseline = Find("Composite/Emberlux/494x368/baseline");
  const double avx2 = Find("Composite/Emberlux/494x368/avx2");
  if (baseline <= 0.0) return;
  std::printf("\nGDI+ composite (GdipDrawImageRect's loops), 494x368 opaque, off screen (same run):\n");
  std::printf("baseline %.2f us", baseline / 1e3);
  // Unlike the speedups above, this is new time over old: 10 us against 40 us prints 0.25x.
  if (avx2 > 0.0) std::printf(", avx2 %.2f us: %.2fx", avx2 / 1e3, avx2 / baseline);
  std::printf("\n");
}

}  // namespace

int RunBenchmarksAndSummarise(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the options it knows; anything left ends the process with status 1
  // before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintStepSummary();
  PrintSeedingSummary();
  PrintCompositeSummary();
  PrintPresentSummary();
  return 0;
}
