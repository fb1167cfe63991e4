// Runs the registered benchmarks, then prints the ratios between runs of this process
// as Markdown tables: fast sweep over plain loop, and fast sweep over the memory floor
// (with --benchmark_repetitions, from the fastest repetition of each).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_results.h"

// Gathers the time of every successful run into one process-wide map keyed by benchmark name, then
// turns that map into ratio tables. The reporter fills the map while the benchmarks run, so the
// printing functions have data only afterwards. They find their figures by name, so a name changed
// where it is registered must change here too, or its rows vanish without an error. A table whose
// benchmarks did not run is left out whole.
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
      // Repetitions also report aggregates such as mean and standard deviation, which are not
      // times of a single run and would spoil the minimum.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // The adjusted time is per iteration in the run's own unit, and the multiplier is that
      // unit's count per second: 12.5 us gives 12.5 * 1e9 / 1e6 = 12500 ns.
      const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      // With repetitions, the fastest: the least disturbed by other work.
      const auto [it, fresh] = BenchResults().emplace(run.run_name.str(), ns);
      // emplace leaves an existing entry alone, so a later repetition has to lower it here: 900
      // then 850 keeps 850.
      if (!fresh && ns < it->second) it->second = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Returns 0.0 for a benchmark that did not run, which callers test before dividing. Looking up
// with find, not operator[], keeps absent names out of the map that other functions iterate over.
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
  // rfind with position 0 can match only at the start, so this is a prefix test.
  for (const auto& [name, ns] : BenchResults()) any = any || name.rfind("Fast/", 0) == 0;
  if (!any) return;
  std::printf("### Frame step\n\n"
              "Per frame, fastest of the repetitions. burning: a field after 300 real frames plus the next frame's\n"
              "seeds and sparks, as a window sweeps it; random: every cell 0 ... 255, nothing cold to pass over\n"
              "(the worst case). floor: copying the field in and out and writing the pixels once.\n\n");
  std::printf("| variant | size | content | kernel | plain loop | fast sweep | floor | plain / fast | fast / floor |\n"
              "|---|---|---|---|---:|---:|---:|---:|---:|\n");
  for (const char* variant : variants) {
    for (const char* size : sizes) {
      const std::string base = std::string(variant) + "/" + size;
      const double floor = Find("MemoryFloor/" + base);
      for (const char* content : contents) {
        const double reference = Find("Reference/" + base + "/" + content);
        for (const char* kernel : kernels) {
          const double fast = Find("Fast/" + base + "/" + content + "/" + kernel);
          // A kernel without a result gets no row, and neither division below can meet a zero. A
          // missing floor still prints the row, with 0.00x.
          if (fast <= 0.0 || reference <= 0.0) continue;
          std::printf("| %s | %s | %s | %s | %.1f us | %.1f us | %.1f us | %.1fx | %.2fx |\n", variant, size, content,
                      kernel, reference / 1e3, fast / 1e3, floor / 1e3, reference / fast,
                      floor > 0.0 ? fast / floor : 0.0);
        }
      }
    }
  }
  std::printf("\n");
}

void PrintPresentSummary() {
  bool header = false;
  for (const auto& [name, ns] : BenchResults()) {
    if (name.rfind("Present/", 0) != 0) continue;
    // The copy shares the name's second part: in "Present/GdiPlus/LockUnlock" the next slash is at
    // 15, so 7 characters from 8 give "PresentCopy/GdiPlus". The copies themselves fail the prefix
    // test above, having "C" where it wants a slash.
    const std::string copy = "PresentCopy/" + name.substr(8, name.find('/', 8) - 8);
    const double floor = Find(copy);
    if (!header) {
      std::printf("### Putting one frame on the screen\n\n"
                  "Per frame at 494x368, against a copy of the frame's bytes in the same run.\n\n"
                  "| step | time | copy | time / copy |\n|---|---:|---:|---:|\n");
      header = true;
    }
    std::printf("| `%s` | %.2f us | %.2f us | %.2fx |\n", name.c_str(), ns / 1e3, floor / 1e3,
                floor > 0.0 ? ns / floor : 0.0);
  }
  if (!header) return;
  // Needs both routes from this process; a ratio below 1 means the shared-memory put was faster.
  const double shm = Find("Present/Route/X11ShmPutAndCompletion");
  const double sdl = Find("Present/Route/SdlWindowSurface");
  if (shm > 0.0 && sdl > 0.0) {
    std::printf("\nX11 shared-memory put with its completion / SDL's window surface: %.2fx\n", shm / sdl);
  }
  std::printf("\n");
}

void PrintSeedingSummary() {
  bool header = false;
  for (const char* variant : {"Fire", "Emberlux"}) {
    const std::string base = std::string("Seeding/") + variant + "/494x368/";
    const double interface = Find(base + "interface");
    const double direct = Find(base + "direct");
    // A row needs both ways of drawing, so a filter that picks one prints nothing.
    if (interface <= 0.0 || direct <= 0.0) continue;
    if (!header) {
      std::printf("### Seeding and sparks\n\n"
                  "Per frame at 494x368: `RandomSource` called directly, and through the `UniformSource`\n"
                  "interface (a virtual call per draw).\n\n"
                  "| variant | virtual call | direct | virtual / direct |\n|---|---:|---:|---:|\n");
      header = true;
    }
    std::printf("| %s | %.2f us | %.2f us | %.2fx |\n", variant, interface / 1e3, direct / 1e3, interface / direct);
  }
  if (header) std::printf("\n");
}

void PrintCompositeSummary() {
  // Every row is divided by the baseline kernel, so without its run there is no table.
  const double baseline = Find("Composite/Emberlux/494x368/baseline");
  if (baseline <= 0.0) return;
  std::printf("### GDI+ composite\n\n"
              "`GdipDrawImageRect`'s loops for Emberlux_'s opaque 494x368 frame, off screen, per kernel.\n\n"
              "| kernel | time | / baseline |\n|---|---:|---:|\n");
  // The map is sorted, so kernels come in name order, the baseline among them at 1.00x.
  for (const auto& [name, ns] : BenchResults()) {
    const std::string prefix = "Composite/Emberlux/494x368/";
    if (name.rfind(prefix, 0) != 0) continue;
    std::printf("| %s | %.2f us | %.2fx |\n", name.substr(prefix.size()).c_str(), ns / 1e3, ns / baseline);
  }
  std::printf("\n");
}

}  // namespace

int RunBenchmarksAndSummarise(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken the library's own flags out of argv; anything left ends the
  // program with status 1 before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The runs as they finish go to standard error; standard output gets the
  // Markdown tables alone, for scripts/bench to copy.
  RecordingReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintStepSummary();
  PrintSeedingSummary();
  PrintCompositeSummary();
  PrintPresentSummary();
  return 0;
}
