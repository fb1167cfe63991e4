#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/random_source.h"
#include "tools/fire_render/render_options.h"

namespace fire_render {

// One window's fire without the window: the heat field, the colour table in
// that window's encoding, the random source and a zero-filled W x H surface
// of stride 4 * W. Step() is exactly the window's frame.
class FrameRenderer {
 public:
  // Allocates the field and the surface (std::bad_alloc if memory runs out).
  FrameRenderer(Variant variant, int width, int height, std::uint32_t seed);

  // SeedBottomRows, ScatterSparks, PropagateAndMap, as ModifyPixels calls them.
  void Step();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const engine::ColorTable& Table() const { return table_; }

  // The W x H pixel words, row by row, as the frame step stored them.
  std::span<const std::int32_t> Surface() const { return surface_; }

  // The visible W x H heat values, row by row.
  std::vector<std::int32_t> VisibleField() const;

  // The W x H palette indices of the surface: each written pixel's heat value
  // (its colour is table entry of that heat), 0 (black) where no frame writes.
  void PaletteIndices(std::vector<std::uint8_t>& indices) const;

 private:
  int width_;
  int height_;
  std::variant<engine::FireHeatField, engine::EmberluxHeatField> field_;
  engine::ColorTable table_{};
  engine::RandomSource random_;
  std::vector<std::int32_t> surface_;
};

}  // namespace fire_render
