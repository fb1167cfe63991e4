// The frame step's sweep at the design size and two screen sizes: the plain
// loop, the fast sweep with each kernel this processor runs, each on a real
// burning field and on random contents, and a memory floor (the field copied
// once in and out, the pixels written once).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/step_fields.h"
#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/propagate_fast.h"

namespace {

using bench::Content;
using bench::ContentName;
using bench::kContents;
using bench::GreyTable;
using bench::Size;
using bench::StartField;

constexpr Size kSizes[] = {{494, 368}, {1920, 1080}, {3840, 2160}};

// A field in one of the contents, a copy of it to restore before each
// sweep, a colour table and a W x H surface.
template <typename Field>
struct Scene {
  Scene(Size size, Content content)
      : field(StartField<Field>(size, content)),
        saved(field),
        table(GreyTable()),
        pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) {}
  engine::PixelSurface Surface() {
    return {reinterpret_cast<std::byte*>(pixels.data()), static_cast<std::ptrdiff_t>(field.Width()) * 4};
  }
  // Every timed sweep starts from the same field: a sweep changes the field
  // (without the seeding of a real frame, repeated sweeps would cool it and
  // leave more and more cold strips), so the saved one is copied back
  // outside the timing. The copy leaves the field in the caches about as
  // the previous frame's sweep would.
  void Restore(benchmark::State& state) {
    state.PauseTiming();
    std::memcpy(field.Data(), saved.Data(), field.StorageSize() * sizeof(typename Field::CellType));
    benchmark::ClobberMemory();
    state.ResumeTiming();
  }
  Field field;
  Field saved;
  engine::ColorTable table;
  std::vector<std::int32_t> pixels;
};

void SetFrameCounters(benchmark::State& state, Size size) {
  state.counters["cells"] = static_cast<double>((size.width - 2) * (size.height - 3));
  state.SetItemsProcessed(state.iterations() * (size.width - 2) * (size.height - 3));
}

template <typename Field>
void Reference(benchmark::State& state, Size size, Content content) {
  Scene<Field> scene(size, content);
  for (auto _ : state) {
    scene.Restore(state);
    engine::reference::PropagateAndMap(scene.field, scene.table, scene.Surface());
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state, size);
}

template <typename Field>
void Fast(benchmark::State& state, Size size, Content content, engine::fast::Kernel kernel) {
  const engine::fast::Kernel previous = engine::fast::SelectKernel(kernel);
  Scene<Field> scene(size, content);
  for (auto _ : state) {
    scene.Restore(state);
    engine::PropagateAndMap(scene.field, scene.table, scene.Surface());
    benchmark::ClobberMemory();
  }
  engine::fast::SelectKernel(previous);
  SetFrameCounters(state, size);
}

// What any sweep must at least move: the field's W x H cells read and
// written once, and W x H pixels written once.
template <typename Field>
void MemoryFloor(benchmark::State& state, Size size) {
  Scene<Field> scene(size, Content::kBurning);
  const std::size_t fieldBytes =
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * sizeof(typename Field::CellType);
  std::vector<std::byte> copy(fieldBytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), scene.field.Data(), fieldBytes);
    benchmark::ClobberMemory();
    std::memset(scene.pixels.data(), 0x20, scene.pixels.size() * sizeof(std::int32_t));
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state, size);
}

template <typename Field>
void RegisterVariant(const std::string& variant) {
  for (const Size size : kSizes) {
    const std::string name = variant + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
    for (const Content content : kContents) {
      const std::string contentName = name + "/" + ContentName(content);
      benchmark::RegisterBenchmark(("Reference/" + contentName).c_str(), Reference<Field>, size, content)
          ->Unit(benchmark::kMicrosecond);
      for (engine::fast::Kernel kernel : engine::fast::kAllKernels) {
        if (!engine::fast::IsSupported(kernel)) continue;
        benchmark::RegisterBenchmark(("Fast/" + contentName + "/" + engine::fast::KernelName(kernel)).c_str(),
                                     Fast<Field>, size, content, kernel)
            ->Unit(benchmark::kMicrosecond);
      }
    }
    benchmark::RegisterBenchmark(("MemoryFloor/" + name).c_str(), MemoryFloor<Field>, size)
        ->Unit(benchmark::kMicrosecond);
  }
}

const bool kRegistered = [] {
  RegisterVariant<engine::FireHeatField>("Fire");
  RegisterVariant<engine::EmberluxHeatField>("Emberlux");
  return true;
}();

}  // namespace
