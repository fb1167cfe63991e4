#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"

namespace render_test {

enum class Variant { Fire, Emberlux };

std::string VariantName(Variant variant);
inline void PrintTo(Variant variant, std::ostream* out) { *out << VariantName(variant); }

// The frames fire-render must produce, computed straight from the frame's
// definition: its own draws (Mersenne Twister, top 24 bits scaled by 2^-24),
// its own rounding, its own seed and spark phases written on the raw
// storage, then engine::reference::PropagateAndMap on a zero-filled W x H
// surface of stride 4 * W.
class ReferenceFire {
 public:
  ReferenceFire(Variant variant, int width, int height, std::uint32_t seed);

  void Step();

  // The visible W x H heat values and the W x H surface words, row by row.
  std::vector<std::int32_t> Field() const;
  const std::vector<std::int32_t>& Surface() const { return surface_; }
  // The colour table in this variant's encoding.
  const engine::ColorTable& Table() const { return table_; }

 private:
  float Draw();
  template <typename HeatFieldType>
  void SeedAndSpark(HeatFieldType& field);

  Variant variant_;
  int width_;
  int height_;
  std::mt19937 generator_;
  engine::FireHeatField fire_;
  engine::EmberluxHeatField emberlux_;
  engine::ColorTable table_{};
  std::vector<std::int32_t> surface_;
};

}  // namespace render_test
