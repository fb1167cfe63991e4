/*
 * Computes the fire frame by frame in memory and hands out the result as pixels, heat values or
 * palette indices. The variant picks the field type and the colour encoding once, in the
 * constructor; after that std::visit runs the same steps on either field. Each Step builds on the
 * heat and random state left by the one before, and the reading methods change neither.
 */
#include "tools/fire_render/frame_renderer.h"

#include <algorithm>
#include <cstddef>

#include "emberlux/GDIPlusAPI.h"
#include "fire/dib_colour.h"

namespace fire_render {
namespace {

std::int32_t OpaqueArgb(std::int32_t colourValue) { return GDIPlusAPI::RgbToArgb(colourValue, 255); }

std::variant<engine::FireHeatField, engine::EmberluxHeatField> MakeField(Variant variant, int width, int height) {
  if (variant == Variant::Fire) return engine::MakeFireHeatField(width, height);
  return engine::MakeEmberluxHeatField(width, height);
}

// Each factor is widened before multiplying: 50000 x 50000 is 2500000000, too much for a 32-bit
// int.
std::size_t Area(int width, int height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

}  // namespace

FrameRenderer::FrameRenderer(Variant variant, int width, int height, std::uint32_t seed)
    : width_(width),
      height_(height),
      field_(MakeField(variant, width, height)),
      random_(seed),
      surface_(Area(width, height), 0) {
  engine::CreateColorTable(table_, variant == Variant::Fire ? DibColour : OpaqueArgb);
}

void FrameRenderer::Step() {
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(surface_.data()),
                                     static_cast<std::ptrdiff_t>(width_) * 4};
  std::visit(
      [&](auto& field) {
        // Seeding and sparks draw from the same random source, so swapping them would change the
        // picture that a given seed produces.
        engine::SeedBottomRows(field, random_);
        engine::ScatterSparks(field, random_);
        engine::PropagateAndMap(field, table_, surface);
      },
      field_);
}

std::vector<std::int32_t> FrameRenderer::VisibleField() const {
  std::vector<std::int32_t> values(Area(width_, height_));
  std::visit(
      [&](const auto& field) {
        auto out = values.begin();
        for (int y = 0; y < height_; ++y) {
          for (int x = 0; x < width_; ++x) *out++ = field.At(x, y);
        }
      },
      field_);
  return values;
}

void FrameRenderer::PaletteIndices(std::vector<std::uint8_t>& indices) const {
  indices.assign(Area(width_, height_), 0);
  std::visit(
      [&](const auto& field) {
        // The limits leave out the border that stays 0: at 10 x 8, rows 1 to 5 and columns 1 to 8
        // are filled. With a height under 4 or a width under 3 nothing is.
        for (int y = 1; y <= height_ - 3; ++y) {
          std::uint8_t* row = indices.data() + Area(width_, y);
          for (int x = 1; x <= width_ - 2; ++x) row[x] = static_cast<std::uint8_t>(field.At(x, y));
        }
      },
      field_);
}

}  // namespace fire_render
