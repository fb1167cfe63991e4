#pragma once

// Frames of Fire's own fire, as the saver's window draws them into its pixel
// array: the plain reference loop over a fresh field.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/pixel_surface.h"
#include "engine/random_source.h"
#include "fire/dib_colour.h"

namespace saver_test {

// Frame `frame` (1 is the first) of a fresh Fire field of width x height
// seeded with `seed`, as the window's pixel array holds it.
inline std::vector<std::uint32_t> FireFrame(int width, int height, std::uint32_t seed, int frame) {
  engine::ColorTable table{};
  engine::CreateColorTable(table, DibColour);
  engine::FireHeatField heat = engine::MakeFireHeatField(width, height);
  engine::RandomSource random(seed);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels.data()),
                                     static_cast<std::ptrdiff_t>(width) * 4};
  for (int i = 0; i < frame; ++i) {
    engine::SeedBottomRows(heat, random);
    engine::ScatterSparks(heat, random);
    engine::reference::PropagateAndMap(heat, table, surface);
  }
  return pixels;
}

}  // namespace saver_test
