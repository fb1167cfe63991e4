// Phases 1 and 2 of a frame at the design size (seeding the three bottom
// rows and scattering the sparks), drawn from the programs' RandomSource
// directly and through the UniformSource interface (a virtual call per draw).

#include <benchmark/benchmark.h>

#include "engine/heat_field.h"
#include "engine/random_source.h"

namespace {

template <typename Field, typename Source>
void Seeding(benchmark::State& state, Field field) {
  engine::RandomSource random(4242);
  Source& source = random;
  for (auto _ : state) {
    engine::SeedBottomRows(field, source);
    engine::ScatterSparks(field, source);
    benchmark::ClobberMemory();
  }
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Seeding/Fire/494x368/interface", Seeding<engine::FireHeatField, engine::UniformSource>,
                               engine::MakeFireHeatField(494, 368))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Seeding/Fire/494x368/direct", Seeding<engine::FireHeatField, engine::RandomSource>,
                               engine::MakeFireHeatField(494, 368))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Seeding/Emberlux/494x368/interface",
                               Seeding<engine::EmberluxHeatField, engine::UniformSource>,
                               engine::MakeEmberluxHeatField(494, 368))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Seeding/Emberlux/494x368/direct",
                               Seeding<engine::EmberluxHeatField, engine::RandomSource>,
                               engine::MakeEmberluxHeatField(494, 368))
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
