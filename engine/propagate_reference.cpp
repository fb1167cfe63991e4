#include "engine/heat_field.h"

namespace engine::reference {
namespace {

// Cooling: the truncated eighth of the sum, less one, never below 0.
template <typename Cell>
Cell Cool(Cell sum) {
  Cell v = static_cast<Cell>(sum / 8);
  if (v > 0) v = static_cast<Cell>(v - 1);
  return v;
}

template <typename Cell>
void Sweep(HeatField<Cell>& field, const ColorTable& table, const PixelSurface& surface) {
  for (int x = 1; x <= field.Width() - 2; ++x) {
    for (int y = 1; y <= field.Height() - 3; ++y) {
      // The sum is kept in the cell's own width, as the storage form dictates.
      const auto sum = static_cast<Cell>(field.At(x - 1, y) + field.At(x + 1, y) + field.At(x - 1, y + 1) +
                                         field.At(x, y + 1) + field.At(x + 1, y + 1) + field.At(x - 1, y + 2) +
                                         field.At(x, y + 2) + field.At(x + 1, y + 2));
      const Cell v = Cool(sum);
      field.At(x, y) = v;
      surface.Row(y)[x] = table[static_cast<std::size_t>(v)];
    }
  }
}

}  // namespace

void PropagateAndMap(FireHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  Sweep(field, table, surface);
}

void PropagateAndMap(EmberluxHeatField& field, const ColorTable& table, const PixelSurface& surface) {
  Sweep(field, table, surface);
}

}  // namespace engine::reference
