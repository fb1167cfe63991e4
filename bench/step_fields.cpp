/*
 * Builds the start fields for the sweep benchmarks and keeps each one until the process ends.
 * StartField looks a field up by size and content; on a miss it gets an empty one from MakeField
 * and fills it, either by running the frame step or with random cells. Both fills begin from a
 * fixed seed.
 */
#include "bench/step_fields.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "engine/random_source.h"

namespace bench {
namespace {

std::int32_t Grey(std::int32_t colourValue) { return colourValue; }

template <typename Field>
Field MakeField(Size size);
template <>
engine::FireHeatField MakeField(Size size) {
  return engine::MakeFireHeatField(size.width, size.height);
}
template <>
engine::EmberluxHeatField MakeField(Size size) {
  return engine::MakeEmberluxHeatField(size.width, size.height);
}

}  // namespace

const char* ContentName(Content content) { return content == Content::kBurning ? "burning" : "random"; }

engine::ColorTable GreyTable() {
  engine::ColorTable table{};
  engine::CreateColorTable(table, Grey);
  return table;
}

template <typename Field>
const Field& StartField(Size size, Content content) {
  // Each Field type has its own map. Map nodes do not move on insertion, so references handed out
  // earlier stay valid as fields are added.
  static std::map<std::tuple<int, int, Content>, Field> made;
  const auto key = std::make_tuple(size.width, size.height, content);
  if (const auto it = made.find(key); it != made.end()) return it->second;
  Field field = MakeField<Field>(size);
  if (content == Content::kBurning) {
    const engine::ColorTable table = GreyTable();
    std::vector<std::int32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    // The stride is in bytes, four per pixel: a width of 494 gives 1976.
    const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels.data()),
                                       static_cast<std::ptrdiff_t>(size.width) * 4};
    engine::RandomSource random(1234);
    for (int frame = 0; frame < 300; ++frame) {
      engine::SeedBottomRows(field, random);
      engine::ScatterSparks(field, random);
      engine::PropagateAndMap(field, table, surface);
    }
    engine::SeedBottomRows(field, random);
    engine::ScatterSparks(field, random);
  } else {
    std::mt19937 random(1234);
    using Cell = typename Field::CellType;
    for (std::size_t i = 0; i < field.StorageSize(); ++i) field.Data()[i] = static_cast<Cell>(random() % 256);
  }
  return made.emplace(key, std::move(field)).first->second;
}

// The template's body is visible only in this source file, so a further field type needs its own
// instantiation here to link.
template const engine::FireHeatField& StartField(Size size, Content content);
template const engine::EmberluxHeatField& StartField(Size size, Content content);

}  // namespace bench
