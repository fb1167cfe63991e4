#pragma once

// The Emberlux_ frames computed straight from the engine, with the plain
// reference sweep, into a zero-filled W x H picture: what the window's
// bitmap must hold after each frame for the same seed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "emberlux/GDIPlusAPI.h"
#include "engine/color_table.h"
#include "engine/heat_field.h"
#include "engine/pixel_surface.h"
#include "engine/random_source.h"

class ReferenceFire {
 public:
  ReferenceFire(std::uint32_t seed, int width, int height)
      : field_(engine::MakeEmberluxHeatField(width, height)),
        random_(seed),
        pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {
    engine::CreateColorTable(table_, [](std::int32_t colour) { return GDIPlusAPI::RgbToArgb(colour, 255); });
  }

  // One tick; `sweep` false is a frame whose lock failed: the bottom rows are
  // seeded and sparked, nothing is swept or drawn.
  void Step(bool sweep = true) {
    engine::SeedBottomRows(field_, random_);
    engine::ScatterSparks(field_, random_);
    if (sweep) {
      const engine::PixelSurface surface{reinterpret_cast<std::byte*>(pixels_.data()),
                                         static_cast<std::ptrdiff_t>(4 * field_.Width())};
      engine::reference::PropagateAndMap(field_, table_, surface);
    }
  }

  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

 private:
  engine::EmberluxHeatField field_;
  engine::RandomSource random_;
  engine::ColorTable table_{};
  std::vector<std::uint32_t> pixels_;
};
