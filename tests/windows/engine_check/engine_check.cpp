// Steps fields with every fast kernel this processor runs and compares each
// frame with the plain loop, storage and pixels. Built for Windows, so that
// the kernels are checked as the 32-bit executables run them (under Wine).
// Prints one line per kernel; exit status 0 when all are identical.

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/propagate_fast.h"
#include "engine/random_source.h"

namespace {

// Leaves the table's colours unencoded, so the comparison does not depend on either program's
// pixel format.
std::int32_t Identity(std::int32_t colour) { return colour; }

template <typename Field>
bool SameFrames(Field fast, Field plain, std::uint32_t seed, int frames) {
  engine::ColorTable table{};
  engine::CreateColorTable(table, Identity);
  const auto count = static_cast<std::size_t>(fast.Width()) * static_cast<std::size_t>(fast.Height());
  // Both buffers start at -1, so a pixel that only one of the loops fails to write shows up as a
  // difference, unless its colour is -1 too.
  std::vector<std::int32_t> fastPixels(count, -1), plainPixels(count, -1);
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(fast.Width()) * 4;
  // Two sources with one seed give both fields the same random sequence. That holds only while
  // both sides make the same calls in the same order.
  engine::RandomSource a(seed), b(seed);
  for (int frame = 0; frame < frames; ++frame) {
    engine::SeedBottomRows(fast, a);
    engine::ScatterSparks(fast, a);
    engine::PropagateAndMap(fast, table, {reinterpret_cast<std::byte*>(fastPixels.data()), stride});
    engine::SeedBottomRows(plain, b);
    engine::ScatterSparks(plain, b);
    engine::reference::PropagateAndMap(plain, table, {reinterpret_cast<std::byte*>(plainPixels.data()), stride});
    // Comparing the storage as well catches a difference in the heat values that maps to the same
    // colours. Checking after each frame names the first one that differs.
    if (std::memcmp(fast.Data(), plain.Data(), fast.StorageSize() * sizeof(*fast.Data())) != 0 ||
        fastPixels != plainPixels) {
      std::printf("  %dx%d seed %u: frame %d differs\n", fast.Width(), fast.Height(), seed, frame);
      return false;
    }
  }
  return true;
}

bool CheckKernel() {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{3, 5}, {4, 5}, {17, 9}, {33, 70}, {65, 67}, {494, 368}, {1030, 70}};
  bool ok = true;
  for (const Size size : sizes) {
    for (const std::uint32_t seed : {1u, 20261222u}) {
      // `ok` stands last so that SameFrames still runs after a failure and each failing case gets
      // its line. Seven sizes, two seeds and two kinds of field make 28 runs of 40 frames per
      // kernel.
      ok = SameFrames(engine::MakeFireHeatField(size.width, size.height),
                      engine::MakeFireHeatField(size.width, size.height), seed, 40) && ok;
      ok = SameFrames(engine::MakeEmberluxHeatField(size.width, size.height),
                      engine::MakeEmberluxHeatField(size.width, size.height), seed, 40) && ok;
    }
  }
  return ok;
}

}  // namespace

int main() {
  using engine::fast::Kernel;
  bool all = true;
  for (const Kernel kernel : engine::fast::kAllKernels) {
    if (!engine::fast::IsSupported(kernel)) {
      // A kernel this processor lacks is reported but leaves `all` alone, so it does not fail the
      // run.
      std::printf("%s: not supported here\n", engine::fast::KernelName(kernel));
      continue;
    }
    // Must come before the check: PropagateAndMap takes no kernel argument and uses the one
    // selected here.
    engine::fast::SelectKernel(kernel);
    const bool ok = CheckKernel();
    std::printf("%s: %s\n", engine::fast::KernelName(kernel), ok ? "identical" : "DIFFERENT");
    all = all && ok;
  }
  std::fflush(stdout);
  return all ? 0 : 1;
}
