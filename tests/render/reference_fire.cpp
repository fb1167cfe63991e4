/*
 * Computes the expected frames one Step() at a time: random heat goes into the bottom three rows
 * of the field in use, then the reference propagation runs on it and fills surface_ with colours.
 * variant_ picks the field; the other is built as 1 x 1 and left alone. The generator and the
 * field carry over between steps, so a frame depends on the seed and on the steps before it.
 */
#include "reference_fire.h"

#include <algorithm>
#include <cmath>

#include "emberlux/GDIPlusAPI.h"
#include "fire/dib_colour.h"

namespace render_test {
namespace {

// Nearest integer, ties to even: the default rounding mode.
int Round(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

std::string VariantName(Variant variant) { return variant == Variant::Fire ? "fire" : "emberlux"; }

ReferenceFire::ReferenceFire(Variant variant, int width, int height, std::uint32_t seed)
    : variant_(variant),
      width_(width),
      height_(height),
      generator_(seed),
      // Fire: rows of exactly W cells. Emberlux_: the 401 x 501 grid, grown
      // to hold wider or taller fields and a spark at column W.
      fire_(variant == Variant::Fire ? width : 1, variant == Variant::Fire ? height : 1,
            variant == Variant::Fire ? width : 1, variant == Variant::Fire ? height : 1),
      emberlux_(variant == Variant::Emberlux ? width : 1, variant == Variant::Emberlux ? height : 1,
                variant == Variant::Emberlux ? std::max(501, width + 1) : 1,
                variant == Variant::Emberlux ? std::max(401, height) : 1),
      surface_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {
  if (variant == Variant::Fire) {
    engine::CreateColorTable(table_, DibColour);
  } else {
    engine::CreateColorTable(table_, [](std::int32_t c) { return GDIPlusAPI::RgbToArgb(c, 255); });
  }
}

// A float holds 24 bits exactly, so nothing is rounded and the result stays below 1: at most
// 16777215 / 16777216.
float ReferenceFire::Draw() { return static_cast<float>(generator_() >> 8) / 16777216.0f; }

template <typename HeatFieldType>
void ReferenceFire::SeedAndSpark(HeatFieldType& field) {
  using Cell = typename HeatFieldType::CellType;
  Cell* cells = field.Data();
  const int w = width_;
  const int h = height_;
  // The stride is RowLength(), not w: an Emberlux_ row has at least 501 cells, however narrow the
  // picture.
  const auto cell = [&](int x, int y) -> Cell& {
    return cells[static_cast<std::ptrdiff_t>(y) * field.RowLength() + x];
  };
  // Three draws a column, left to right; Fire fills upwards, Emberlux_ downwards.
  for (int x = 0; x < w; ++x) {
    for (int k = 0; k < 3; ++k) {
      const int y = variant_ == Variant::Fire ? h - 1 - k : h - 3 + k;
      // Heat from 80 (draw 0) to 105 (draw just under 1).
      cell(x, y) = static_cast<Cell>(Round(static_cast<double>(Draw()) * 25.0 + 80.0));
    }
  }
  // n + 1 sparks; no clipping, so Fire's column -1 is the row above's last cell.
  const int n = Round(static_cast<double>(Draw()) * 50.0);
  for (int i = 0; i <= n; ++i) {
    const double r = static_cast<double>(Draw());
    // With w = 10, Fire's centres are 0 to 8, touching columns -1 to 9; Emberlux_'s are 1 to 9,
    // touching 0 to 10.
    const int c = variant_ == Variant::Fire ? Round((w - 2) * r) : Round(r * (w - 2) + 1.0);
    for (int y = h - 3; y < h; ++y) {
      for (int x = c - 1; x <= c + 1; ++x) cell(x, y) = 255;
    }
  }
}

void ReferenceFire::Step() {
  const engine::PixelSurface surface{reinterpret_cast<std::byte*>(surface_.data()),
                                     static_cast<std::ptrdiff_t>(width_) * 4};
  if (variant_ == Variant::Fire) {
    SeedAndSpark(fire_);
    engine::reference::PropagateAndMap(fire_, table_, surface);
  } else {
    SeedAndSpark(emberlux_);
    engine::reference::PropagateAndMap(emberlux_, table_, surface);
  }
}

// Leaves out the Emberlux_ grid's spare cells, so index y * width_ + x means the same pixel here
// and in surface_.
std::vector<std::int32_t> ReferenceFire::Field() const {
  std::vector<std::int32_t> values;
  values.reserve(surface_.size());
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      values.push_back(variant_ == Variant::Fire ? fire_.At(x, y) : emberlux_.At(x, y));
    }
  }
  return values;
}

}  // namespace render_test
