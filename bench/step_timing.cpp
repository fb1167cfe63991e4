// fire_step_timing: the frame step's sweep timed without Google Benchmark,
// for builds that lack it (WebAssembly under Node): the plain loop and the
// fast sweep with each kernel this build runs, on the benchmarks' burning
// and random fields, with the speedup plain / fast measured in this run.
//   fire_step_timing [--min-time SECONDS]   time spent on each measurement (default 0.3)

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/step_fields.h"
#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/propagate_fast.h"

namespace {

using bench::Content;
using bench::Size;

constexpr Size kSizes[] = {{494, 368}, {1920, 1080}};
constexpr int kLeastSweeps = 5;

// The fastest of repeated sweeps (the least disturbed), each from the same
// start field restored outside the timing, until `minSeconds` have been
// spent sweeping and at least kLeastSweeps were timed. In nanoseconds.
template <typename Field, typename Sweep>
double FastestSweep(Size size, Content content, double minSeconds, Sweep sweep) {
  const Field& start = bench::StartField<Field>(size, content);
  Field field = start;
  const engine::ColorTable table = bench::GreyTable();
  std::vector<std::int32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels.data()),
                                     static_cast<std::ptrdiff_t>(size.width) * 4};
  using Clock = std::chrono::steady_clock;
  double fastest = 0.0;
  double spent = 0.0;
  for (int sweeps = 0; sweeps < kLeastSweeps || spent < minSeconds; ++sweeps) {
    std::memcpy(field.Data(), start.Data(), field.StorageSize() * sizeof(typename Field::CellType));
    const Clock::time_point begin = Clock::now();
    sweep(field, table, surface);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    spent += seconds;
    if (sweeps == 0 || seconds < fastest) fastest = seconds;
  }
  return fastest * 1e9;
}

template <typename Field>
void TimeVariant(const char* variant, double minSeconds) {
  for (const Size size : kSizes) {
    for (const Content content : bench::kContents) {
      const double plain = FastestSweep<Field>(size, content, minSeconds, [](Field& f, const engine::ColorTable& t, const engine::PixelSurface& s) {
        engine::reference::PropagateAndMap(f, t, s);
      });
      for (const engine::fast::Kernel kernel : engine::fast::kAllKernels) {
        if (!engine::fast::IsSupported(kernel)) continue;
        const engine::fast::Kernel previous = engine::fast::SelectKernel(kernel);
        const double fast = FastestSweep<Field>(size, content, minSeconds, [](Field& f, const engine::ColorTable& t, const engine::PixelSurface& s) {
          engine::PropagateAndMap(f, t, s);
        });
        engine::fast::SelectKernel(previous);
        const std::string dimensions = std::to_string(size.width) + "x" + std::to_string(size.height);
        std::printf("| %s | %s | %s | %s | %.1f us | %.1f us | %.1fx |\n", variant, dimensions.c_str(),
                    bench::ContentName(content), engine::fast::KernelName(kernel), plain / 1e3, fast / 1e3,
                    plain / fast);
        std::fflush(stdout);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  double minSeconds = 0.3;
  if (argc == 3 && std::strcmp(argv[1], "--min-time") == 0) {
    char* end = nullptr;
    minSeconds = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(minSeconds >= 0.0)) {
      std::fprintf(stderr, "fire_step_timing: --min-time needs a number of seconds, not '%s'\n", argv[2]);
      return 2;
    }
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: fire_step_timing [--min-time SECONDS]\n");
    return 2;
  }
  std::printf("### Frame step in WebAssembly\n\n"
              "Per frame, fastest sweep of each (same run); burning = a field after 300 real frames, as a window\n"
              "sweeps; random = every cell 0 ... 255, nothing cold to pass over.\n\n");
  std::printf("| variant | size | content | kernel | plain loop | fast sweep | plain / fast |\n"
              "|---|---|---|---|---:|---:|---:|\n");
  TimeVariant<engine::FireHeatField>("Fire", minSeconds);
  TimeVariant<engine::EmberluxHeatField>("Emberlux", minSeconds);
  return 0;
}
